#include <windows.h>

#include <cstring>

#include "platform/Messenger.h"
#include "platform/win32/Netapi_win.h"

namespace platform {

namespace {

// Wine's own DLLs carry this text right after their DOS header. Wine's
// netapi32 has no messenger: its NetMessageBufferSend ends the process.
bool MessengerIsWineBuiltin() {
    const auto* base = reinterpret_cast<const char*>(GetModuleHandleW(L"netapi32.dll"));
    static const char mark[] = "Wine builtin DLL";
    return base != nullptr &&
           std::memcmp(base + sizeof(IMAGE_DOS_HEADER), mark, sizeof mark - 1) == 0;
}

}  // namespace

std::uint32_t NetMessageBufferSend(const char16_t* server, const char16_t* to,
                                   const char16_t* from, const std::uint8_t* buffer,
                                   std::uint32_t length) {
    const win32::Netapi* net = win32::NetapiFunctions();
    if (net == nullptr || MessengerIsWineBuiltin()) return ERROR_NOT_SUPPORTED;
    // The platform's declaration takes non-const pointers; it only reads them.
    auto wide = [](const char16_t* text) {
        return reinterpret_cast<LPCWSTR>(text);
    };
    return net->messageBufferSend(wide(server), wide(to), wide(from), const_cast<LPBYTE>(buffer),
                                  length);
}

int GetComputerNameA(char* buffer, std::uint32_t* size) {
    DWORD n = *size;
    const BOOL result = ::GetComputerNameA(buffer, &n);
    *size = n;
    return result;
}

}  // namespace platform

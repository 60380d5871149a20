// The messenger service's send (netapi32) and the computer's name on Windows.
#include <windows.h>

#include "platform/Messenger.h"
#include "platform/win32/LateDll_win.h"
#include "platform/win32/Netapi_win.h"

namespace platform {

std::uint32_t NetMessageBufferSend(const char16_t* server, const char16_t* to,
                                   const char16_t* from, const std::uint8_t* buffer,
                                   std::uint32_t length) {
    const win32::Netapi* net = win32::NetapiFunctions();
    // Wine's own netapi32 has no messenger: its NetMessageBufferSend ends the process.
    if (net == nullptr || win32::IsWineBuiltin(L"netapi32.dll")) return ERROR_NOT_SUPPORTED;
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

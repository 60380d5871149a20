#include "platform/win32/LateDll_win.h"

#include <cstring>

namespace platform::win32 {

bool LoadFunctions(const wchar_t* dll, const char* const* names, std::size_t count, void* table) {
    const HMODULE module = LoadLibraryW(dll);
    if (module == nullptr) return false;
    auto* slot = static_cast<unsigned char*>(table);
    for (std::size_t i = 0; i < count; ++i) {
        const FARPROC address = GetProcAddress(module, names[i]);
        if (address == nullptr) return false;
        std::memcpy(slot, &address, sizeof address);
        slot += sizeof address;
    }
    return true;
}

bool IsWineBuiltin(const wchar_t* dll) {
    const auto* base = reinterpret_cast<const char*>(GetModuleHandleW(dll));
    static const char mark[] = "Wine builtin DLL";
    return base != nullptr &&
           std::memcmp(base + sizeof(IMAGE_DOS_HEADER), mark, sizeof mark - 1) == 0;
}

const Winsock* WinsockFunctions() {
    static const char* const names[] = {
        "WSAStartup", "WSACleanup", "WSAGetLastError", "socket",      "closesocket",
        "bind",       "connect",    "ioctlsocket",     "setsockopt",  "getsockopt",
        "select",     "sendto",     "recvfrom",        "GetAddrInfoW", "FreeAddrInfoW"};
    return LateFunctions<Winsock>(L"ws2_32.dll", names);
}

}  // namespace platform::win32

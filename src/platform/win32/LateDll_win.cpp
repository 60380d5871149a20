// Loading system DLLs and their function tables at the first use.
#include "platform/win32/LateDll_win.h"

#include <cstring>
#include <cwchar>

namespace platform::win32 {

namespace {

struct Load {
    const wchar_t* dll;
    const char* const* names;
    std::size_t count;
    void* table;
};

BOOL CALLBACK LoadTable(INIT_ONCE*, void* parameter, void** loaded) {
    const auto* load = static_cast<const Load*>(parameter);
    *loaded = nullptr;
    const HMODULE module = LoadSystemDll(load->dll);
    if (module == nullptr) return TRUE;
    auto* slot = static_cast<unsigned char*>(load->table);
    for (std::size_t i = 0; i < load->count; ++i) {
        const FARPROC address = GetProcAddress(module, load->names[i]);
        if (address == nullptr) return TRUE;
        std::memcpy(slot, &address, sizeof address);
        slot += sizeof address;
    }
    *loaded = load->table;
    return TRUE;
}

}  // namespace

HMODULE LoadSystemDll(const wchar_t* dll) {
    const HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    // Windows 7 without its loader update does not know the flag: the whole
    // path in the system folder then, whose imports are looked for there too.
    wchar_t path[MAX_PATH];
    const std::size_t folder = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t name = std::wcslen(dll);
    if (folder == 0 || folder + 2 + name > MAX_PATH) return nullptr;
    path[folder] = L'\\';
    std::memcpy(path + folder + 1, dll, (name + 1) * sizeof(wchar_t));
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

const void* LoadFunctionsOnce(INIT_ONCE& once, const wchar_t* dll, const char* const* names,
                              std::size_t count, void* table) {
    Load load{dll, names, count, table};
    void* loaded = nullptr;
    return InitOnceExecuteOnce(&once, LoadTable, &load, &loaded) ? loaded : nullptr;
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

// Loads one DLL by name through the program's own loader and prints, as JSON,
// the file that was loaded (null for none) and every LoadLibraryExW call the
// loader made.
//
//   dll_probe NAME            as on a current system
//   dll_probe --old NAME      as on Windows 7 without its loader update, which
//                             refuses the LOAD_LIBRARY_SEARCH_* flags
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/win32/LateDll_win.h"

// The import slot through which the loader calls LoadLibraryExW.
extern "C" void* loadLibraryExSlot __asm__("__imp__LoadLibraryExW@12");

namespace {

using LoadLibraryEx = HMODULE(WINAPI*)(const wchar_t*, HANDLE, DWORD);

constexpr DWORD SearchFlags = 0x1F00;   // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR to _DEFAULT_DIRS
LoadLibraryEx realLoad = nullptr;
std::string calls;

std::string Utf8(const wchar_t* text) {
    char out[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    std::string quoted = "\"";
    for (const char* c = out; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '"') quoted += '\\';
        quoted += *c;
    }
    return quoted + "\"";
}

HMODULE WINAPI OldLoad(const wchar_t* name, HANDLE file, DWORD flags) {
    calls += (calls.empty() ? "" : ",") + std::string("[") + Utf8(name) + "," +
             std::to_string(flags) + "]";
    if ((flags & SearchFlags) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return realLoad(name, file, flags);
}

void UseOldLoader() {
    DWORD was = 0;
    VirtualProtect(&loadLibraryExSlot, sizeof(void*), PAGE_READWRITE, &was);
    realLoad = reinterpret_cast<LoadLibraryEx>(loadLibraryExSlot);
    loadLibraryExSlot = reinterpret_cast<void*>(&OldLoad);
    VirtualProtect(&loadLibraryExSlot, sizeof(void*), was, &was);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool old = argc == 3 && std::wcscmp(argv[1], L"--old") == 0;
    if (argc != (old ? 3 : 2)) return 2;
    if (old) UseOldLoader();
    const HMODULE module = platform::win32::LoadSystemDll(argv[argc - 1]);
    wchar_t path[MAX_PATH] = {};
    if (module != nullptr) GetModuleFileNameW(module, path, MAX_PATH);
    std::printf("{\"loaded\":%s,\"calls\":[%s]}\n",
                module != nullptr ? Utf8(path).c_str() : "null", calls.c_str());
    return 0;
}

// A DLL someone put in the program's folder under the name of one of Windows'
// own. It does nothing but record, in planted-log.txt beside the exe, that it
// was loaded and from where: a program that loads it would run its code.
#include "DoubleFiles.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(self, path, MAX_PATH);
        char utf8[4 * MAX_PATH] = {};
        WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
        doubles::Log(L"planted-log.txt", utf8);
    }
    return TRUE;
}

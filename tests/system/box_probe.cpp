// The warning box of the Win32 toolkit alone, on a system that cannot make
// the program's own box: this program points its own import of
// CreateDialogIndirectParamW at a function that fails as the system does when
// it has no memory. Shows a failure list too long for the system's box, then
// prints "done".
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/Toolkit.h"

namespace {

HWND WINAPI NoDialog(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Points the import of name from user32.dll at replacement; false when the
// program does not import it.
bool Replace(const char* name, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD was = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return true;
        }
    }
    return false;
}

}  // namespace

int main() {
    if (!Replace("CreateDialogIndirectParamW", reinterpret_cast<void*>(&NoDialog))) return 1;
    ui::Window window({3000, 3000, u"probe"});
    std::u16string text = u"Не удалось отправить сообщение на компьютеры:";
    for (int i = 1; i <= 200; ++i) {
        text += u"\r\nPC";
        for (int digits = 1000; digits > 0; digits /= 10) {
            text += static_cast<char16_t>(u'0' + i / digits % 10);
        }
    }
    ui::WarningBox(window, text, u"Pellwyn");
    std::printf("done\n");
    return 0;
}

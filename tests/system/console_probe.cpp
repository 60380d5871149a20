// The console functions alone, as a window program uses them: run under Wine
// by test_administration.py in each way a script may start the exe.
//   console_probe print LINE...   attaches, prints each line; the exit code is
//                                 10 attached or 20 not, plus 1 if a line failed
//   console_probe input MOST      reads standard input with that bound and
//                                 prints "state hex-of-the-bytes"; the exit
//                                 code is the state
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Console.h"

namespace {

std::u16string Text(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

int Print(int count, wchar_t** args) {
    const bool attached = platform::AttachParentConsole();
    bool written = true;
    for (int i = 2; i < count; ++i) written = platform::WriteLine(Text(args[i])) && written;
    return (attached ? 10 : 20) + (written ? 0 : 1);
}

int Input(const wchar_t* most) {
    platform::AttachParentConsole();
    std::string bytes;
    const platform::InputRead state =
        platform::ReadStandardInput(std::wcstoul(most, nullptr, 10), bytes);
    std::u16string line = Text(std::to_wstring(static_cast<int>(state)).c_str()) + u" ";
    static const char digits[] = "0123456789abcdef";
    for (char c : bytes) {
        line += static_cast<char16_t>(digits[(c >> 4) & 0xF]);
        line += static_cast<char16_t>(digits[c & 0xF]);
    }
    platform::WriteLine(line);
    return static_cast<int>(state);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || count < 2) return 99;
    const std::wstring mode = args[1];
    if (mode == L"print") return Print(count, args);
    if (mode == L"input" && count > 2) return Input(args[2]);
    return 99;
}

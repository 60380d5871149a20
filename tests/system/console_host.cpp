// Starts a program the way cmd.exe on Windows starts a window program: with a
// console of its own that the child is not attached to (DETACHED_PROCESS), so
// that the child's AttachConsole(ATTACH_PARENT_PROCESS) succeeds. Then reads
// back what the console shows.
//   console_host OUT IN CONSOLE CHILD-COMMAND-LINE...
// IN: a file for the child's standard input (its other standard handles are
// then none), or - for no handles given. CONSOLE: "console", or "none" for a
// host without a console. OUT gets, in UTF-8, "exit N" and then the console's
// rows without their trailing blanks.
#include <windows.h>

#include <string>

namespace {

// The command line after its first count words (none of them quoted).
const wchar_t* AfterWords(const wchar_t* line, int count) {
    for (int i = 0; i < count; ++i) {
        while (*line == L' ') ++line;
        while (*line != L'\0' && *line != L' ') ++line;
    }
    while (*line == L' ') ++line;
    return line;
}

std::wstring Word(const wchar_t* line, int index) {
    const wchar_t* start = AfterWords(line, index);
    const wchar_t* end = start;
    while (*end != L'\0' && *end != L' ') ++end;
    return std::wstring(start, end);
}

std::wstring ConsoleRows() {
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring rows;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
        return rows;
    }
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, &row[0], info.dwSize.X, COORD{0, y}, &read);
        std::wstring text = row.substr(0, read);
        while (!text.empty() && text.back() == L' ') text.pop_back();
        rows += text + L"\n";
    }
    CloseHandle(console);
    return rows;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const wchar_t* line = GetCommandLineW();
    const std::wstring out = Word(line, 1);
    const std::wstring in = Word(line, 2);
    const bool console = Word(line, 3) == L"console";
    std::wstring child = AfterWords(line, 4);

    if (console) {
        AllocConsole();
    } else {
        FreeConsole();
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    HANDLE input = nullptr;
    if (in != L"-") {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        input = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = input;
    }
    PROCESS_INFORMATION process{};
    DWORD code = 999;
    if (CreateProcessW(nullptr, &child[0], nullptr, nullptr, input != nullptr, DETACHED_PROCESS,
                       nullptr, nullptr, &start, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (input != nullptr) CloseHandle(input);

    const std::wstring report = L"exit " + std::to_wstring(code) + L"\n" +
                                (console ? ConsoleRows() : std::wstring());
    const int n = WideCharToMultiByte(CP_UTF8, 0, report.data(), static_cast<int>(report.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, report.data(), static_cast<int>(report.size()), &bytes[0], n,
                        nullptr, nullptr);
    const HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

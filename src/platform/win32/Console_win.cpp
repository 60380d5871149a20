// The console on Windows: attaching to the parent's, writing lines in its
// code page or to a redirected file, reading standard input.
#include <windows.h>

#include "platform/Console.h"
#include "platform/win32/Text_win.h"

namespace platform {

namespace {

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(HANDLE console, std::u16string_view text) {
    const auto* at = reinterpret_cast<const wchar_t*>(text.data());
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, at, left, &written, nullptr) || written == 0) return false;
        at += written;
        left -= written;
    }
    return true;
}

bool WriteToFile(HANDLE file, std::u16string_view text) {
    const std::string bytes = win32::ToCodePage(ConsoleCodePage(), text);
    if (bytes.empty()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool AttachParentConsole() {
    return AttachConsole(ATTACH_PARENT_PROCESS) != 0 || GetLastError() == ERROR_ACCESS_DENIED;
}

namespace {

bool WriteLineTo(DWORD standard, std::u16string_view line) {
    std::u16string text(line);
    text += u"\r\n";
    const HANDLE out = GetStdHandle(standard);
    if (Usable(out)) return IsConsole(out) ? WriteToConsole(out, text) : WriteToFile(out, text);
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    if (!Usable(console)) return false;
    const bool written = WriteToConsole(console, text);
    CloseHandle(console);
    return written;
}

}  // namespace

bool WriteLine(std::u16string_view line) { return WriteLineTo(STD_OUTPUT_HANDLE, line); }

bool WriteErrorLine(std::u16string_view line) { return WriteLineTo(STD_ERROR_HANDLE, line); }

InputRead ReadStandardInput(std::size_t most, std::string& bytes) {
    bytes.clear();
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!Usable(in)) return InputRead::NotRedirected;
    const DWORD type = GetFileType(in);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) return InputRead::NotRedirected;
    constexpr std::size_t Chunk = 65536;
    for (;;) {
        const std::size_t before = bytes.size();
        const std::size_t room = most + 1 - before;
        const DWORD want = static_cast<DWORD>(room < Chunk ? room : Chunk);
        bytes.resize(before + want);
        DWORD got = 0;
        const BOOL read = ReadFile(in, &bytes[before], want, &got, nullptr);
        const DWORD error = read ? ERROR_SUCCESS : GetLastError();
        bytes.resize(before + got);
        if (bytes.size() > most) return InputRead::TooLong;
        // A pipe ends with ERROR_BROKEN_PIPE once its writer has closed it.
        if (!read) return error == ERROR_BROKEN_PIPE ? InputRead::Read : InputRead::Failed;
        if (got == 0) return InputRead::Read;
    }
}

std::uint32_t ConsoleCodePage() {
    const UINT codePage = GetConsoleOutputCP();
    return codePage != 0 ? codePage : GetOEMCP();
}

std::uint32_t AnsiCodePage() { return GetACP(); }

std::u16string FromCodePage(std::uint32_t codePage, std::string_view bytes) {
    return win32::FromCodePage(codePage, bytes);
}

bool KnownCodePage(std::uint32_t codePage) { return IsValidCodePage(codePage) != FALSE; }

void ShowInformation(const char16_t* title, std::u16string_view text) {
    const std::u16string terminated(text);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(terminated.c_str()),
                reinterpret_cast<const wchar_t*>(title), MB_OK | MB_ICONINFORMATION);
}

}  // namespace platform

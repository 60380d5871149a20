// The console and the standard handles (kernel32), for a start from a script,
// and a message box (user32) where there is no console. The exe is a window
// program: it has a console only when it attaches to the one it was started from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Attaches to the console of the process that started this one. True when
// this process has a console now, also when it had one already (the system
// refuses the attach then).
bool AttachParentConsole();

// Writes line and CR LF to the standard output: as UTF-16 to a console; to a
// file or a pipe in the console's output code page (the OEM code page when
// there is no console). Without a standard output handle, to the console if
// there is one. False when there is nowhere to write or the write failed.
bool WriteLine(std::u16string_view line);
// The same to the standard error, for mistakes.
bool WriteErrorLine(std::u16string_view line);

enum class InputRead { NotRedirected, Read, TooLong, Failed };
// The whole of the standard input when it is a file or a pipe (never a
// console, which it does not wait on): Read with its bytes; TooLong, after
// reading no more than most + 1 bytes, when it holds more than most.
InputRead ReadStandardInput(std::size_t most, std::string& bytes);

// The console's output code page, in which cmd writes to a pipe (the OEM code
// page when there is no console), and the system's ANSI code page.
std::uint32_t ConsoleCodePage();
std::uint32_t AnsiCodePage();

// Bytes as text in codePage; whether the system has that code page.
std::u16string FromCodePage(std::uint32_t codePage, std::string_view bytes);
bool KnownCodePage(std::uint32_t codePage);

// A modal information box with no owner, for when nothing can be printed.
void ShowInformation(const char16_t* title, std::u16string_view text);

}  // namespace platform

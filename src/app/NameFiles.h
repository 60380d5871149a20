// Lists of computers in text files, as /to:@FILE names them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputText.h"

// Bytes in the ANSI code page as text.
using LegacyDecoder = std::u16string (*)(std::string_view bytes);

// The most bytes of a list file read: tens of thousands of names.
constexpr std::size_t MostListBytes = 1 << 20;

// The names of a list file, one a line: UTF-8 after its mark, UTF-16 after
// its, else UTF-8 when the bytes are UTF-8, else legacy's reading (the ANSI
// code page, in which Notepad wrote before it wrote UTF-8). Blanks at the ends of a line
// and a leading \\ are dropped; blank lines and lines that start with ; or #
// are skipped.
std::vector<std::u16string> NamesInFile(std::string_view bytes, LegacyDecoder legacy);

// Replaces each name of a Send that starts with @ by the names of the file
// after the @, in its place, each computer still once. A file that cannot be
// read makes the command Wrong, naming the file.
void TakeNameFiles(ScriptCommand& command);

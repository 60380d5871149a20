// Lists of computers in text files, as /to:@FILE names them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputText.h"

// The most bytes of a list file read: tens of thousands of names.
constexpr std::size_t MostListBytes = 1 << 20;

// The names of a list file, one a line, decoded as standard input is but with
// legacy for bytes without a mark that are not UTF-8 (the ANSI code page, in
// which Notepad wrote before it wrote UTF-8). Blanks at the ends of a line
// and a leading \\ are dropped; blank lines and lines that start with ; or #
// are skipped.
std::vector<std::u16string> NamesInFile(std::string_view bytes, LegacyDecoder legacy);

// Replaces each name of a Send that starts with @ by the names of the file
// after the @, in its place, each computer still once. A file that cannot be
// read makes the command Wrong, naming the file.
void TakeNameFiles(ScriptCommand& command);

// What a start of the exe asks for, read from its command line: the window,
// the usage, or a send from a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class StartKind { Window, Usage, Send, Wrong };

struct ScriptCommand {
    StartKind kind = StartKind::Window;
    // The computers named by /to:, each once whatever its case, as first written.
    std::vector<std::u16string> names;
    bool everyComputer = false;   // /to:*
    bool textFromInput = false;   // no text after the options: standard input has it
    std::uint32_t codePage = 0;   // /cp: what standard input is written in; 0: not said
    std::u16string text;
    std::u16string mistake;       // for Wrong: what was wrong, one line for the user
};

// The most UTF-16 units a message may have, as in the window's text box.
constexpr std::size_t MostTextUnits = 65000;

// Reads the command line as the system gives it. The program comes first: the
// exe's own path (modulePath, quoted or not, with or without ".exe", in any
// case) when the line starts with it, else the first word as CommandLineToArgvW
// reads a program's name. No option after it: the window. Then options, each a
// word as CommandLineToArgvW splits and unquotes them, starting with "/" (or
// quoted, when it is /?, /to: or /cp:): /? (the usage, whatever else is
// given), /to:NAME[,NAME...] (repeatable; * for every computer; @FILE, kept
// as a name, for the names of a file (app/NameFiles.h); a name's leading
// backslashes are dropped), /cp:NUMBER or /cp:utf-8 (the code page of standard
// input). From the first word that is not an option to the end of the line is
// the text, without its leading and trailing blanks, its quotes and
// backslashes read as in a word and its blanks as written. A quote left open
// is a mistake. No text: textFromInput.
ScriptCommand ParseCommandLine(std::u16string_view commandLine,
                               std::u16string_view modulePath = {});

// A start that sends nothing because of mistake, one line for the user.
ScriptCommand WrongCommand(std::u16string mistake);

// Makes a send Wrong when its text is empty or longer than MostTextUnits.
void CheckText(ScriptCommand& command);

// Mistakes found after the command line was read.
extern const char16_t NoTextMistake[];        // no text, and standard input not redirected
extern const char16_t TooLongMistake[];
extern const char16_t InputFailedMistake[];
extern const char16_t UnsureInputMistake[];    // standard input's encoding is not clear
extern const char16_t UnknownCodePageMistake[];

// The line printed after a mistake: where the usage is.
extern const char16_t UsageHint[];

// The usage for /? (Russian): in lines for an 80-column console, and as the
// text of a message box, where a proportional font lays it out: each option
// on a line of its own, its explanation in whole lines under it.
std::vector<std::u16string> UsageLines();
std::u16string UsageBoxText();

// The computers a send goes to: those the command names, in its order, then
// for /to:* those listed that it does not name, in the list's order. Each
// computer once, whatever the case of its letters, as first written.
std::vector<std::u16string> Recipients(const ScriptCommand& command,
                                       const std::vector<std::u16string>& listed);

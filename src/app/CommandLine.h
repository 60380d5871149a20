// What a start of the exe asks for, read from its command line: the window,
// the usage, or a send from a script.
#pragma once

#include <cstddef>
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
    std::u16string text;
    std::u16string mistake;       // for Wrong: what was wrong, one line for the user
};

// The most UTF-16 units a message may have, as in the window's text box.
constexpr std::size_t MostTextUnits = 65000;

// Reads the command line as the system gives it, the exe's own path first
// (quoted or not). Nothing after the path: the window. Then options, each
// starting with "/": /? (the usage, whatever else is given), /to:NAME[,NAME...]
// (repeatable; * for every computer; @FILE, kept as a name, for the names of
// a file (app/NameFiles.h); quotes inside an option are dropped, so
// /to:"A B" names A B; a leading \\ of a name is dropped). From the first word
// that is not an option to the end of the line is the text, as written without
// its leading and trailing blanks; a text wholly in one pair of quotes loses
// them. No text: textFromInput.
ScriptCommand ParseCommandLine(std::u16string_view commandLine);

// A start that sends nothing because of mistake, one line for the user.
ScriptCommand WrongCommand(std::u16string mistake);

// Makes a send Wrong when its text is empty or longer than MostTextUnits.
void CheckText(ScriptCommand& command);

// Mistakes found after the command line was read.
extern const char16_t NoTextMistake[];        // no text, and standard input not redirected
extern const char16_t TooLongMistake[];
extern const char16_t InputFailedMistake[];

// The line printed after a mistake: where the usage is.
extern const char16_t UsageHint[];

// The usage for /? (Russian): in lines for an 80-column console, and as the
// text of a message box, the same lines.
std::vector<std::u16string> UsageLines();
std::u16string UsageBoxText();

// The computers a send goes to: those the command names, in its order, then
// for /to:* those listed that it does not name, in the list's order. Each
// computer once, whatever the case of its letters, as first written.
std::vector<std::u16string> Recipients(const ScriptCommand& command,
                                       const std::vector<std::u16string>& listed);

// Computer names as Windows compares them: without regard to the case of
// their letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand;

// The name with its Latin, Greek and Cyrillic letters in capitals, one UTF-16
// unit for one (no letter turns into two: "ß" stays).
std::u16string FoldName(std::u16string_view name);
bool SameComputerName(std::u16string_view a, std::u16string_view b);

// The computers a send goes to: those the command names, in its order, then
// for /to:* those listed that it does not name, in the list's order. Each
// computer once, whatever the case of its letters, as first written.
std::vector<std::u16string> Recipients(const ScriptCommand& command,
                                       const std::vector<std::u16string>& listed);

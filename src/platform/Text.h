// Conversion between the program's UTF-16 text and the system's 8-bit code
// page, and the system's case folding.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

// The letter in the one case the system compares letters in when case does not count.
char16_t FoldCase(char16_t letter);

}  // namespace platform

// Conversion between the program's UTF-16 text and the system's 8-bit code page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

}  // namespace platform

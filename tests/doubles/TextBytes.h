// Text as the bytes of its encodings, for what tests compare and print.
#pragma once

#include <string>

namespace doubles {

std::string Utf8(const std::u16string& text);
// UTF-16 in either byte order, without a byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian);

}  // namespace doubles

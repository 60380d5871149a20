// The 8-bit code page for the fuzz targets: one byte, one character.
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace platform {

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}

std::string ToAnsi(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) bytes += c < 0x100 ? static_cast<char>(c) : '?';
    return bytes;
}

}  // namespace platform

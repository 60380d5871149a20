// Whole numbers written out in decimal, for the texts the user reads.
#pragma once

#include <cstddef>
#include <string>

namespace util {

inline void AppendDecimal(std::u16string& text, std::size_t n) {
    char16_t digits[20];
    std::size_t first = sizeof digits / sizeof digits[0];
    do {
        digits[--first] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    text.append(digits + first, sizeof digits / sizeof digits[0] - first);
}

}  // namespace util

// The text of whatever a script pipes into the program: any bytes, with or
// without a byte-order mark. The text is always well-formed UTF-16; UTF-8 and
// UTF-16 that decode cleanly encode back to the very bytes; the final line
// break is the only thing TextFromInput takes away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextBytes.h"
#include "app/InputText.h"

namespace {

// One unit for each byte, far from anything the decoders make.
std::u16string Legacy(std::string_view bytes) {
    std::u16string text;
    for (char c : bytes) text += static_cast<char16_t>(0xF000 + static_cast<unsigned char>(c));
    return text;
}

bool WellFormed(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

bool Has(const std::u16string& text, char16_t c) {
    return text.find(c) != std::u16string::npos;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = DecodeInput(bytes, &Legacy);
    if (!WellFormed(text) || text.size() > bytes.size()) __builtin_trap();

    const bool legacy = !text.empty() && text[0] >= 0xF000 && text[0] <= 0xF0FF &&
                        text.size() == bytes.size();
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        if (!Has(text, 0xFFFD) && doubles::Utf16(text, bigEndian) != bytes.substr(2)) {
            __builtin_trap();
        }
    } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        if (!Has(text, 0xFFFD) && doubles::Utf8(text) != bytes.substr(3)) __builtin_trap();
    } else if (!legacy) {
        // Without a mark it is UTF-8 exactly, or all of it went to the legacy page,
        if (doubles::Utf8(text) != bytes) __builtin_trap();
    } else if (!Has(DecodeInput(bytes, nullptr), 0xFFFD)) {
        __builtin_trap();   // and only when it is not UTF-8.
    }

    const std::u16string message = TextFromInput(bytes, &Legacy);
    if (text.compare(0, message.size(), message) != 0) __builtin_trap();
    const std::u16string dropped = text.substr(message.size());
    if (dropped != u"" && dropped != u"\r\n" && dropped != u"\n" && dropped != u"\r") {
        __builtin_trap();
    }
    if (dropped.empty() && !text.empty() && (text.back() == u'\n' || text.back() == u'\r')) {
        __builtin_trap();
    }
    return 0;
}

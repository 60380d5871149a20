// The text of whatever a script pipes into the program: any bytes, with or
// without a byte-order mark, in a code page named or not. The text is always
// well-formed UTF-16; a reading is taken whole, never a mix; UTF-8 and UTF-16
// that decode cleanly encode back to the very bytes; the final line break is
// the only thing DropFinalBreak takes away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextBytes.h"
#include "app/InputText.h"

namespace {

// Each legacy page its own block of units, one for each byte above ASCII:
// 1251's among Russian letters and punctuation, 866's among box drawing.
std::u16string Legacy(std::uint32_t codePage, std::string_view bytes) {
    std::u16string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += static_cast<char16_t>(b);
        } else {
            text += static_cast<char16_t>((codePage == 1251 ? 0x0400 : 0x2500) + (b - 0x80));
        }
    }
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
    for (std::uint32_t named : {Utf8CodePage, Utf16LeCodePage, Utf16BeCodePage, 1251u}) {
        const std::u16string text = DecodeInputAs(named, bytes, &Legacy);
        if (!WellFormed(text) || text.size() > bytes.size()) __builtin_trap();
    }

    std::u16string text = u"untouched";
    if (!DecodeInput(bytes, {1251, 866, &Legacy}, text)) {
        if (text != u"untouched") __builtin_trap();
        return 0;
    }
    if (!WellFormed(text) || text.size() > bytes.size()) __builtin_trap();
    const bool bigEndian = StartsWith(bytes, "\xFE\xFF");
    const std::u16string readings[] = {
        DecodeInputAs(Utf8CodePage, bytes, &Legacy),
        bigEndian || StartsWith(bytes, "\xFF\xFE")
            ? DecodeInputAs(bigEndian ? Utf16BeCodePage : Utf16LeCodePage, bytes, &Legacy)
            : u"",
        Legacy(1251, bytes),
        Legacy(866, bytes),
    };
    bool whole = false;
    for (const std::u16string& reading : readings) whole = whole || reading == text;
    if (!whole) __builtin_trap();
    if (StartsWith(bytes, "\xEF\xBB\xBF") && text != readings[0]) __builtin_trap();
    if (text == readings[0] && !Has(text, 0xFFFD) &&
        doubles::Utf8(text) != bytes.substr(StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0)) {
        __builtin_trap();
    }

    std::u16string message = text;
    DropFinalBreak(message);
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

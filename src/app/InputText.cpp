// The message text from standard input's bytes: UTF-8, UTF-16 with its mark,
// or the console's code page.
#include "app/InputText.h"

#include <cstdint>

namespace {

constexpr char16_t Replacement = 0xFFFD;

void AppendCodePoint(std::u16string& text, std::uint32_t point) {
    if (point < 0x10000) {
        text += static_cast<char16_t>(point);
    } else {
        point -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (point >> 10));
        text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    }
}

// UTF-8, each broken sequence's longest valid start replaced by one U+FFFD.
// False when anything was replaced.
bool DecodeUtf8(std::string_view bytes, std::u16string& text) {
    bool clean = true;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t lead = static_cast<std::uint8_t>(bytes[at++]);
        if (lead < 0x80) {
            text += static_cast<char16_t>(lead);
            continue;
        }
        std::size_t more = 0;
        std::uint32_t point = 0;
        std::uint8_t low = 0x80;    // the range of the second byte
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            point = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;         // no overlong forms
            if (lead == 0xED) high = 0x9F;        // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            point = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;        // nothing past U+10FFFF
        } else {
            text += Replacement;
            clean = false;
            continue;
        }
        bool whole = true;
        for (std::size_t i = 0; i < more; ++i) {
            if (at == bytes.size()) {
                whole = false;
                break;
            }
            const std::uint8_t next = static_cast<std::uint8_t>(bytes[at]);
            if (next < low || next > high) {
                whole = false;
                break;
            }
            point = (point << 6) | (next & 0x3Fu);
            ++at;
            low = 0x80;
            high = 0xBF;
        }
        if (whole) {
            AppendCodePoint(text, point);
        } else {
            text += Replacement;
            clean = false;
        }
    }
    return clean;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    auto unit = [&](std::size_t i) {
        const std::uint8_t first = static_cast<std::uint8_t>(bytes[2 * i]);
        const std::uint8_t second = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            text += c;
            text += unit(++i);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            text += Replacement;
        } else {
            text += c;
        }
    }
    if (bytes.size() % 2 != 0) text += Replacement;
    return text;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::u16string DecodeInput(std::string_view bytes, LegacyDecoder legacy) {
    if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
    const bool marked = StartsWith(bytes, "\xEF\xBB\xBF");
    if (marked) bytes.remove_prefix(3);
    std::u16string text;
    text.reserve(bytes.size());
    if (!DecodeUtf8(bytes, text) && !marked && legacy != nullptr) return legacy(bytes);
    return text;
}

std::u16string TextFromInput(std::string_view bytes, LegacyDecoder legacy) {
    std::u16string text = DecodeInput(bytes, legacy);
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == u'\n') --end;
    if (end > 0 && text[end - 1] == u'\r') --end;
    text.resize(end);
    return text;
}

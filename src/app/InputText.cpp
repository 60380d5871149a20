// The message text from standard input's bytes: UTF-8, UTF-16 with its mark,
// or the console's code page.
#include "app/InputText.h"

#include <cstdint>
#include <utility>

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

std::u16string Utf8(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    DecodeUtf8(bytes, text);
    return text;
}

// Whether a message written on a Russian Windows would hardly hold c: what is
// not ASCII text, a Russian letter, the punctuation and signs of its keyboard
// and its typography, a Latin letter with a mark, or a character outside the
// basic plane (an emoji, which only UTF-8 and UTF-16 can carry).
bool Unlikely(char16_t c) {
    if (c == u'\t' || c == u'\n' || c == u'\r') return false;
    if (c < 0x20 || c == 0x7F) return true;
    if (c < 0x7F) return false;
    if ((c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451) return false;
    if (c >= 0x00C0 && c <= 0x017F && c != 0x00D7 && c != 0x00F7) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;   // only pairs reach here
    switch (c) {
    case 0x00A0: case 0x00A7: case 0x00A9: case 0x00AB: case 0x00AE: case 0x00B0:
    case 0x00B1: case 0x00B7: case 0x00BB: case 0x00D7: case 0x00F7: case 0x2013:
    case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x201E:
    case 0x2022: case 0x2026: case 0x20AC: case 0x20BD: case 0x2116: case 0x2122:
        return false;
    default:
        return true;
    }
}

std::size_t UnlikelyCount(const std::u16string& text) {
    std::size_t count = 0;
    for (char16_t c : text) count += Unlikely(c) ? 1 : 0;
    return count;
}

}  // namespace

std::u16string DecodeInputAs(std::uint32_t codePage, std::string_view bytes,
                             CodePageDecoder decode) {
    switch (codePage) {
    case Utf8CodePage:
        if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
        return Utf8(bytes);
    case Utf16LeCodePage:
        if (StartsWith(bytes, "\xFF\xFE")) bytes.remove_prefix(2);
        return DecodeUtf16(bytes, false);
    case Utf16BeCodePage:
        if (StartsWith(bytes, "\xFE\xFF")) bytes.remove_prefix(2);
        return DecodeUtf16(bytes, true);
    default:
        return decode(codePage, bytes);
    }
}

bool DecodeInput(std::string_view bytes, const LegacyPages& legacy, std::u16string& text) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        text = Utf8(bytes.substr(3));
        return true;
    }
    struct Reading {
        std::u16string text;
        std::size_t unlikely;
    };
    std::u16string utf8;
    const bool isUtf8 = DecodeUtf8(bytes, utf8);
    if (isUtf8 && UnlikelyCount(utf8) == 0) {
        text = std::move(utf8);
        return true;
    }
    Reading best{{}, static_cast<std::size_t>(-1)};
    auto weigh = [&best](std::u16string reading) {
        const std::size_t unlikely = UnlikelyCount(reading);
        if (unlikely < best.unlikely) best = {std::move(reading), unlikely};
    };
    const bool utf16Le = StartsWith(bytes, "\xFF\xFE");
    if (utf16Le || StartsWith(bytes, "\xFE\xFF")) weigh(DecodeUtf16(bytes.substr(2), !utf16Le));
    if (isUtf8) weigh(std::move(utf8));
    const std::size_t beforeLegacy = best.unlikely;
    std::u16string ansi = legacy.decode(legacy.ansi, bytes);
    std::u16string console = legacy.decode(legacy.console, bytes);
    const std::size_t ansiUnlikely = UnlikelyCount(ansi);
    const std::size_t consoleUnlikely = UnlikelyCount(console);
    if (ansiUnlikely == consoleUnlikely && ansiUnlikely < beforeLegacy && ansi != console) {
        return false;
    }
    weigh(std::move(ansi));
    weigh(std::move(console));
    text = std::move(best.text);
    return true;
}

void DropFinalBreak(std::u16string& text) {
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == u'\n') --end;
    if (end > 0 && text[end - 1] == u'\r') --end;
    text.resize(end);
}

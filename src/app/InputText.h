// The text of a message that comes through standard input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Bytes as text in one of the system's code pages.
using CodePageDecoder = std::u16string (*)(std::uint32_t codePage, std::string_view bytes);

constexpr std::uint32_t Utf8CodePage = 65001;
constexpr std::uint32_t Utf16LeCodePage = 1200;
constexpr std::uint32_t Utf16BeCodePage = 1201;

// The code pages a Russian Windows writes text in without a mark: the ANSI one
// (Notepad's "ANSI", 1251) and the console's (cmd's echo into a pipe, 866).
struct LegacyPages {
    std::uint32_t ansi;
    std::uint32_t console;
    CodePageDecoder decode;
};

// The text of bytes in codePage, as /cp: names it: UTF-8 and UTF-16 here,
// without a byte-order mark of their own; any other through decode.
// What cannot be decoded (a broken UTF-8 sequence, an unpaired surrogate, an
// odd last byte) becomes U+FFFD, so the text is always well-formed UTF-16.
std::u16string DecodeInputAs(std::uint32_t codePage, std::string_view bytes,
                             CodePageDecoder decode);

// The text of bytes whose code page nobody named. After the UTF-8 mark:
// UTF-8. Otherwise each reading that can be is weighed: UTF-16 after its
// mark, UTF-8 when the bytes are UTF-8, and the two legacy pages; the one
// with the fewest characters that a Russian or English message hardly holds
// (box drawing, Braille, letters of other alphabets, controls...) wins, UTF-8
// whenever it has none, then in that order. False, text untouched, when two
// legacy readings weigh the same and differ: the bytes do not say which.
bool DecodeInput(std::string_view bytes, const LegacyPages& legacy, std::u16string& text);

// The text without its one final line break (CR LF, LF or CR), which a file
// or an echo ends with; any other line break and blank stays.
void DropFinalBreak(std::u16string& text);

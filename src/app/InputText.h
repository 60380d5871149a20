// The text of a message that comes through standard input.
#pragma once

#include <string>
#include <string_view>

// Bytes as text in a legacy 8-bit code page.
using LegacyDecoder = std::u16string (*)(std::string_view bytes);

// The text of the bytes: UTF-16 little- or big-endian after its byte-order
// mark; UTF-8 after its mark or without one; bytes without a mark that are
// not UTF-8 through legacy (as cmd's echo writes in the console's code page).
// What cannot be decoded (a broken UTF-8 sequence, an unpaired surrogate, an
// odd last byte) becomes U+FFFD, so the text is always well-formed UTF-16.
std::u16string DecodeInput(std::string_view bytes, LegacyDecoder legacy);

// The decoded text without its one final line break (CR LF, LF or CR), which
// a file or an echo ends with; any other line break and blank stays.
std::u16string TextFromInput(std::string_view bytes, LegacyDecoder legacy);

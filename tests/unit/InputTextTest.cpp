// The text of standard input: its encodings, what cannot be decoded, and the
// final line break.
#include <gtest/gtest.h>

#include <string>

#include "Doubles.h"
#include "app/InputText.h"

namespace {

// A legacy code page that tells itself apart: ASCII, and every other byte as
// U+0100 + byte.
std::u16string Marked(std::string_view bytes) {
    std::u16string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text += static_cast<char16_t>(b < 0x80 ? b : 0x100 + b);
    }
    return text;
}

const std::string Utf8Text = "Привет, мир! 🙂";       // the source is UTF-8
const std::u16string Text = u"Привет, мир! 🙂";

// text as UTF-16 with its byte-order mark
std::string MarkedUtf16(const std::u16string& text, bool bigEndian) {
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + doubles::Utf16(text, bigEndian);
}

// Bytes as standard input holds them, and the text they are.
struct TextCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeTest, DecodesAsItsMarkOrItsBytesSay) {
    const TextCase& c = GetParam();
    EXPECT_EQ(doubles::Utf8(DecodeInput(c.bytes, &Marked)), doubles::Utf8(c.text));
    EXPECT_EQ(DecodeInput(c.bytes, &Marked), c.text);
}

const std::u16string R = u"\uFFFD";

INSTANTIATE_TEST_SUITE_P(
    Inputs, DecodeTest,
    ::testing::Values(
        TextCase{"Empty", "", u""},
        TextCase{"Ascii", "Lunch at 13:00", u"Lunch at 13:00"},
        TextCase{"Utf8WithoutMark", Utf8Text, Text},
        TextCase{"Utf8WithMark", "\xEF\xBB\xBF" + Utf8Text, Text},
        TextCase{"OnlyTheMark", "\xEF\xBB\xBF", u""},
        TextCase{"Utf16LittleEndian", MarkedUtf16(Text, false), Text},
        TextCase{"Utf16BigEndian", MarkedUtf16(Text, true), Text},
        TextCase{"Utf16OddLastByte", MarkedUtf16(u"ab", false) + "c", u"ab" + R},
        TextCase{"Utf16HighSurrogateLast", MarkedUtf16(u"a\xD83D", false), u"a" + R},
        TextCase{"Utf16LowSurrogateAlone", MarkedUtf16(u"a\xDE42" u"b", true), u"a" + R + u"b"},
        TextCase{"Utf16PairReversed", MarkedUtf16(u"\xDE42\xD83D", false), R + R},
        TextCase{"Utf16Nul", MarkedUtf16(std::u16string(u"a\0b", 3), false),
                 std::u16string(u"a\0b", 3)},
        // Without a mark, bytes that are not UTF-8 are the legacy code page's.
        TextCase{"LegacyCyrillic", "\x8F\xE0\xA8\xA2\xA5\xE2 13:00",
                 Marked("\x8F\xE0\xA8\xA2\xA5\xE2 13:00")},
        TextCase{"LegacyWithOneBrokenSequence", Utf8Text + "\xFF", Marked(Utf8Text + "\xFF")},
        // With the UTF-8 mark, each broken sequence's longest valid start is one U+FFFD.
        TextCase{"MarkedBadLead", "\xEF\xBB\xBF" "a\xFF" "b", u"a" + R + u"b"},
        TextCase{"MarkedOverlong", "\xEF\xBB\xBF\xC0\xAF", R + R},
        TextCase{"MarkedOverlongThreeBytes", "\xEF\xBB\xBF\xE0\x80\x80", R + R + R},
        TextCase{"MarkedSurrogate", "\xEF\xBB\xBF\xED\xA0\x80", R + R + R},
        TextCase{"MarkedPastTheLastCodePoint", "\xEF\xBB\xBF\xF4\x90\x80\x80", R + R + R + R},
        TextCase{"MarkedCutAtTheEnd", "\xEF\xBB\xBF" "a\xE2\x82", u"a" + R},
        TextCase{"MarkedCutBeforeAscii", "\xEF\xBB\xBF\xE2\x82" "A", R + u"A"},
        TextCase{"MarkedEmojiCut", "\xEF\xBB\xBF\xF0\x9F\x99" "x", R + u"x"},
        TextCase{"MarkedLoneContinuation", "\xEF\xBB\xBF\x80\xBF", R + R},
        TextCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        TextCase{"SmallestThreeByte", "\xE0\xA0\x80", u"\u0800"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DecodeWithoutLegacyTest, BrokenUtf8BecomesReplacements) {
    EXPECT_EQ(DecodeInput("a\xFF" "b", nullptr), u"a\uFFFD" u"b");
}

class FinalBreakTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FinalBreakTest, DropsOneFinalLineBreak) {
    EXPECT_EQ(TextFromInput(GetParam().bytes, &Marked), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FinalBreakTest,
    ::testing::Values(
        TextCase{"CrLf", "a\r\n", u"a"},
        TextCase{"Lf", "a\n", u"a"},
        TextCase{"Cr", "a\r", u"a"},
        TextCase{"OnlyOneOfTwo", "a\r\n\r\n", u"a\r\n"},
        TextCase{"OnlyOneOfTwoLf", "a\n\n", u"a\n"},
        TextCase{"LfThenCrIsTwo", "a\n\r", u"a\n"},
        TextCase{"OnlyABreak", "\r\n", u""},
        TextCase{"BlanksBeforeItStay", "a \t\r\n", u"a \t"},
        TextCase{"InnerBreaksStay", "one\ntwo\r\nthree\n", u"one\ntwo\r\nthree"},
        TextCase{"NoBreak", "a", u"a"},
        TextCase{"Utf16", MarkedUtf16(u"Обед\r\n", false), u"Обед"},
        TextCase{"Legacy", "\x8F\r\n", Marked("\x8F")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace

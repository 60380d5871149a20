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

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesAsItsMarkOrItsBytesSay) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(doubles::Utf8(DecodeInput(c.bytes, &Marked)), doubles::Utf8(c.text));
    EXPECT_EQ(DecodeInput(c.bytes, &Marked), c.text);
}

const std::u16string R = u"\uFFFD";

INSTANTIATE_TEST_SUITE_P(
    Inputs, DecodeTest,
    ::testing::Values(
        DecodeCase{"Empty", "", u""},
        DecodeCase{"Ascii", "Lunch at 13:00", u"Lunch at 13:00"},
        DecodeCase{"Utf8WithoutMark", Utf8Text, Text},
        DecodeCase{"Utf8WithMark", "\xEF\xBB\xBF" + Utf8Text, Text},
        DecodeCase{"OnlyTheMark", "\xEF\xBB\xBF", u""},
        DecodeCase{"Utf16LittleEndian", Utf16(Text, false), Text},
        DecodeCase{"Utf16BigEndian", Utf16(Text, true), Text},
        DecodeCase{"Utf16OddLastByte", Utf16(u"ab", false) + "c", u"ab" + R},
        DecodeCase{"Utf16HighSurrogateLast", Utf16(u"a\xD83D", false), u"a" + R},
        DecodeCase{"Utf16LowSurrogateAlone", Utf16(u"a\xDE42" u"b", true), u"a" + R + u"b"},
        DecodeCase{"Utf16PairReversed", Utf16(u"\xDE42\xD83D", false), R + R},
        DecodeCase{"Utf16Nul", Utf16(std::u16string(u"a\0b", 3), false),
                   std::u16string(u"a\0b", 3)},
        // Without a mark, bytes that are not UTF-8 are the legacy code page's.
        DecodeCase{"LegacyCyrillic", "\x8F\xE0\xA8\xA2\xA5\xE2 13:00",
                   Marked("\x8F\xE0\xA8\xA2\xA5\xE2 13:00")},
        DecodeCase{"LegacyWithOneBrokenSequence", Utf8Text + "\xFF", Marked(Utf8Text + "\xFF")},
        // With the UTF-8 mark, each broken sequence's longest valid start is one U+FFFD.
        DecodeCase{"MarkedBadLead", "\xEF\xBB\xBF" "a\xFF" "b", u"a" + R + u"b"},
        DecodeCase{"MarkedOverlong", "\xEF\xBB\xBF\xC0\xAF", R + R},
        DecodeCase{"MarkedOverlongThreeBytes", "\xEF\xBB\xBF\xE0\x80\x80", R + R + R},
        DecodeCase{"MarkedSurrogate", "\xEF\xBB\xBF\xED\xA0\x80", R + R + R},
        DecodeCase{"MarkedPastTheLastCodePoint", "\xEF\xBB\xBF\xF4\x90\x80\x80", R + R + R + R},
        DecodeCase{"MarkedCutAtTheEnd", "\xEF\xBB\xBF" "a\xE2\x82", u"a" + R},
        DecodeCase{"MarkedCutBeforeAscii", "\xEF\xBB\xBF\xE2\x82" "A", R + u"A"},
        DecodeCase{"MarkedEmojiCut", "\xEF\xBB\xBF\xF0\x9F\x99" "x", R + u"x"},
        DecodeCase{"MarkedLoneContinuation", "\xEF\xBB\xBF\x80\xBF", R + R},
        DecodeCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        DecodeCase{"SmallestThreeByte", "\xE0\xA0\x80", u"\u0800"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeWithoutLegacyTest, BrokenUtf8BecomesReplacements) {
    EXPECT_EQ(DecodeInput("a\xFF" "b", nullptr), u"a\uFFFD" u"b");
}

struct BreakCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class FinalBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(FinalBreakTest, DropsOneFinalLineBreak) {
    EXPECT_EQ(TextFromInput(GetParam().bytes, &Marked), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FinalBreakTest,
    ::testing::Values(
        BreakCase{"CrLf", "a\r\n", u"a"},
        BreakCase{"Lf", "a\n", u"a"},
        BreakCase{"Cr", "a\r", u"a"},
        BreakCase{"OnlyOneOfTwo", "a\r\n\r\n", u"a\r\n"},
        BreakCase{"OnlyOneOfTwoLf", "a\n\n", u"a\n"},
        BreakCase{"LfThenCrIsTwo", "a\n\r", u"a\n"},
        BreakCase{"OnlyABreak", "\r\n", u""},
        BreakCase{"BlanksBeforeItStay", "a \t\r\n", u"a \t"},
        BreakCase{"InnerBreaksStay", "one\ntwo\r\nthree\n", u"one\ntwo\r\nthree"},
        BreakCase{"NoBreak", "a", u"a"},
        BreakCase{"Utf16", Utf16(u"Обед\r\n", false), u"Обед"},
        BreakCase{"Legacy", "\x8F\r\n", Marked("\x8F")}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace

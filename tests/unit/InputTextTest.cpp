// The text of standard input: its encodings, named or not, what cannot be
// decoded, and the final line break.
#include <gtest/gtest.h>

#include <string>

#include "Doubles.h"
#include "app/InputText.h"
#include "platform/Console.h"
#include "platform/Text.h"

namespace {

// A Russian Windows: its ANSI page 1251 and its console's 866.
const LegacyPages Russian{1251, 866, &platform::FromCodePage};

std::string Cp1251(const std::u16string& text) { return platform::ToAnsi(text); }

std::string Cp866(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            if (platform::FromCodePage(866, std::string_view(&byte, 1))[0] == c) {
                bytes += byte;
                break;
            }
        }
    }
    return bytes;
}

std::u16string Guessed(const std::string& bytes) {
    std::u16string text = u"undecided";
    if (!DecodeInput(bytes, Russian, text)) return u"undecided";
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

// Each case as the code page that /cp: names for it: UTF-16 for a UTF-16
// mark, else UTF-8.
TEST_P(DecodeTest, DecodesAsTheNamedCodePageSays) {
    const TextCase& c = GetParam();
    const std::string_view mark = std::string_view(c.bytes).substr(0, 2);
    const std::uint32_t named = mark == "\xFF\xFE"   ? Utf16LeCodePage
                                : mark == "\xFE\xFF" ? Utf16BeCodePage
                                                      : Utf8CodePage;
    EXPECT_EQ(doubles::Utf8(DecodeInputAs(named, c.bytes, &platform::FromCodePage)),
              doubles::Utf8(c.text));
}

class GuessTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GuessTest, TakesWhatARussianWindowsWrote) {
    const TextCase& c = GetParam();
    EXPECT_EQ(doubles::Utf8(Guessed(c.bytes)), doubles::Utf8(c.text));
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

TEST(DecodeNamedTest, BrokenUtf8BecomesReplacements) {
    EXPECT_EQ(DecodeInputAs(Utf8CodePage, "a\xFF" "b", &platform::FromCodePage), u"a\uFFFD" u"b");
}

// What a Russian Windows writes into a pipe or a file without a mark, and what
// the program takes it for. undecided: it does not guess, and asks for /cp:.
const std::u16string Notice = u"Обед в 13:00, «Ёлка» — зал №2";

INSTANTIATE_TEST_SUITE_P(
    RussianWindows, GuessTest,
    ::testing::Values(
        TextCase{"Utf8OfNotepadSince1903", doubles::Utf8(Notice), Notice},
        TextCase{"Utf8WithItsMark", "\xEF\xBB\xBF" + doubles::Utf8(Notice), Notice},
        TextCase{"Utf16LeWithItsMark", MarkedUtf16(Notice, false), Notice},
        TextCase{"Utf16BeWithItsMark", MarkedUtf16(Notice, true), Notice},
        TextCase{"AnsiFileOfNotepadThroughTypeOrRedirection", Cp1251(Notice + u"\r\n"),
                 Notice + u"\r\n"},
        TextCase{"AnsiFileInCapitals", Cp1251(u"ОБЕД В 13:00"), u"ОБЕД В 13:00"},
        TextCase{"ConsoleEchoOfABatchFile", Cp866(u"Обед в 13:00, зал №2\r\n"),
                 u"Обед в 13:00, зал №2\r\n"},
        TextCase{"TheLone866WordThatIsAlsoUtf8", "\xE2\xA0\xAA", u"так"},
        TextCase{"AnsiTextStartingWithTheUtf16Mark", Cp1251(u"яю-кафе закрыто"),
                 u"яю-кафе закрыто"},
        TextCase{"Utf8EmojiAndLatinMarks", doubles::Utf8(u"Café 🙂"), u"Café 🙂"},
        TextCase{"AsciiIsTheSameEveryWay", "Lunch at 13:00", u"Lunch at 13:00"},
        // E0 E1 E2: «рст» in 866 and «абв» in 1251, both plain Russian.
        TextCase{"BothLegacyReadingsPlausible", "\xE0\xE1\xE2", u"undecided"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct NamedCase {
    const char* name;
    std::uint32_t codePage;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

class NamedTest : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedTest, TheNamedCodePageDecidesAlone) {
    const NamedCase& c = GetParam();
    EXPECT_EQ(doubles::Utf8(DecodeInputAs(c.codePage, c.bytes, &platform::FromCodePage)),
              doubles::Utf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Named, NamedTest,
    ::testing::Values(
        NamedCase{"AnsiWhereBothArePlausible", 1251, "\xE0\xE1\xE2", u"абв"},
        NamedCase{"ConsoleWhereBothArePlausible", 866, "\xE0\xE1\xE2", u"рст"},
        NamedCase{"Utf8ThatLooksLikeBraille", Utf8CodePage, "\xE2\xA0\xAA", u"\u282A"},
        NamedCase{"Utf8MarkDropped", Utf8CodePage, "\xEF\xBB\xBF" "a", u"a"},
        NamedCase{"AnsiKeepsWhatLooksLikeAMark", 1251, Cp1251(u"яю"), u"яю"},
        NamedCase{"Utf16WithoutItsMark", Utf16LeCodePage, doubles::Utf16(u"Обед", false),
                  u"Обед"}),
    [](const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

class FinalBreakTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FinalBreakTest, DropsOneFinalLineBreak) {
    std::u16string text = Guessed(GetParam().bytes);
    DropFinalBreak(text);
    EXPECT_EQ(text, GetParam().text);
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
        TextCase{"Legacy", "\x8F\r\n", u"П"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace

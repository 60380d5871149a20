// The command line of a start: the window, the usage, a send or a mistake;
// names matched without regard to case; the texts printed on a console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Doubles.h"
#include "app/CommandLine.h"
#include "network/ComputerNames.h"
#include "app/ScriptRun.h"

namespace {

using Names = std::vector<std::u16string>;

struct ParseCase {
    const char* name;
    std::u16string line;
    StartKind kind;
    Names names;
    bool every = false;
    bool fromInput = false;
    std::u16string text;
    std::u16string mistake;   // a part of it, for Wrong
    std::uint32_t codePage = 0;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// The exe's own path, as the system gives it to the program.
const std::u16string Module = u"C:\\Program Files\\Pellwyn\\pellwyn.exe";
const std::u16string Exe = u"\"" + Module + u"\"";

TEST_P(ParseTest, ReadsWhatTheStartAsksFor) {
    const ParseCase& c = GetParam();
    const ScriptCommand command = ParseCommandLine(c.line, Module);
    ASSERT_EQ(command.kind, c.kind) << doubles::Utf8(command.mistake);
    EXPECT_EQ(command.codePage, c.codePage);
    EXPECT_EQ(command.names, c.names);
    EXPECT_EQ(command.everyComputer, c.every);
    EXPECT_EQ(command.textFromInput, c.fromInput);
    EXPECT_EQ(doubles::Utf8(command.text), doubles::Utf8(c.text));
    if (c.kind == StartKind::Wrong) {
        EXPECT_NE(command.mistake.find(c.mistake), std::u16string::npos)
            << doubles::Utf8(command.mistake);
    } else {
        EXPECT_TRUE(command.mistake.empty());
    }
}


ParseCase Send(const char* name, std::u16string line, Names names, std::u16string text,
               bool every = false) {
    return {name, std::move(line), StartKind::Send, std::move(names), every, false,
            std::move(text), u""};
}

ParseCase Wrong(const char* name, std::u16string line, std::u16string mistake) {
    return {name, std::move(line), StartKind::Wrong, {}, false, false, u"", std::move(mistake)};
}

ParseCase Window(const char* name, std::u16string line) {
    return {name, std::move(line), StartKind::Window, {}};
}

ParseCase FromInput(const char* name, std::u16string line, std::uint32_t codePage) {
    return {name, std::move(line), StartKind::Send, {u"A"}, false, true, u"", u"", codePage};
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ParseTest,
    ::testing::Values(
        ParseCase{"NothingAfterTheQuotedPath", Exe, StartKind::Window, {}},
        ParseCase{"OnlyBlanksAfterThePath", u"pellwyn.exe  \t ", StartKind::Window, {}},
        ParseCase{"Usage", Exe + u" /?", StartKind::Usage, {}},
        ParseCase{"UsageWinsOverMistakes", Exe + u" /x /to: /? текст", StartKind::Usage, {}},
        Send("OneNameAndText", Exe + u" /to:PC1 Привет", {u"PC1"}, u"Привет"),
        Send("PathWithoutQuotes", u"C:\\Pellwyn\\pellwyn.exe /to:PC1 hi", {u"PC1"}, u"hi"),
        // The program part as the system reads it: CreateProcess(app, NULL)
        // and Run keys give the exe's own path without quotes.
        Window("OwnPathUnquotedWithBlanks", Module),
        Window("OwnPathUnquotedThenBlanks", Module + u"  "),
        Send("OwnPathUnquotedThenASend", Module + u" /to:A hi", {u"A"}, u"hi"),
        Send("OwnPathInAnotherCaseWithoutExe",
             u"c:\\program files\\pellwyn\\PELLWYN /to:A hi", {u"A"}, u"hi"),
        Send("OwnPathQuotedGluedToAnOption", Exe + u"/to:A hi", {u"A"}, u"hi"),
        Send("AnotherPathQuotedGluedToAnOption", u"\"C:\\x\\pellwyn.exe\"/to:A hi", {u"A"},
             u"hi"),
        Window("AnotherPathUnquotedWithBlanks", u"C:\\Other Place\\pellwyn.exe"),
        Window("AnotherPathUnquotedWithBlanksThenAWord",
               u"C:\\Other Place\\pellwyn.exe /to:A hi"),
        Window("QuotedProgramEndsAtItsQuote", u"\"C:\\Pell wyn\\\"pellwyn.exe /to:PC1 hi"),
        Window("NoOptionAfterTheProgram", Exe + u" Привет"),
        Window("DashIsNotAnOption", Exe + u" -to:A hi"),
        Window("OnlyAnEmptyQuotedWord", Exe + u" \"\""),
        Send("OptionCaseAndRepeatsWhateverTheCase",
             Exe + u" /to:PC1,pc2 /TO:Pc1,КАССА /To:касса Обед", {u"PC1", u"pc2", u"КАССА"},
             u"Обед"),
        Send("EveryComputer", Exe + u" /to:* Обед", {}, u"Обед", true),
        Send("EveryComputerAndNames", Exe + u" /to:PC1,* /to:pc1 Обед", {u"PC1"}, u"Обед", true),
        Send("InnerBlanksKeptQuotesDropped",
             Exe + u" /to:A  два  пробела \"и  кавычки\"  ", {u"A"}, u"два  пробела и  кавычки"),
        Send("TextWhollyQuotedLosesTheQuotes", Exe + u" /to:A \"/etc заполнен & нет места\"",
             {u"A"}, u"/etc заполнен & нет места"),
        Send("QuotedPartsLoseTheirQuotes", Exe + u" /to:A \"a\" и \"b\"", {u"A"}, u"a и b"),
        // Quoting as CommandLineToArgvW reads it, in the options and the text.
        Send("EscapedQuotesAsPowerShellWritesThem", Exe + u" /to:A \"He said \\\"hi\\\"\"",
             {u"A"}, u"He said \"hi\""),
        Send("DoubledQuoteInsideQuotes", Exe + u" /to:A \"say \"\"hi\"\"\"", {u"A"},
             u"say \"hi\""),
        Send("EvenBackslashesBeforeAQuoteHalved", Exe + u" /to:A \"C:\\dir\\\\\" done", {u"A"},
             u"C:\\dir\\ done"),
        Send("BackslashesElsewhereStay", Exe + u" /to:A C:\\dir\\file\\", {u"A"},
             u"C:\\dir\\file\\"),
        Send("QuotedOption", Exe + u" \"/to:A\" hi", {u"A"}, u"hi"),
        Send("QuotedOptionWithABlank", Exe + u" \"/to:Зал 1\" hi", {u"Зал 1"}, u"hi"),
        Send("QuotedTextThatIsNoOption", Exe + u" /to:A \"/x y\"", {u"A"}, u"/x y"),
        Wrong("OpenQuoteInAnOption", Exe + u" /to:\"A hi", u"Кавычка"),
        Wrong("OpenQuoteInTheText", Exe + u" /to:A \"hi", u"Кавычка"),
        Wrong("OpenQuoteAfterAnEscapedOne", Exe + u" /to:A \"a\\\"", u"Кавычка"),
        FromInput("CodePageNamed", Exe + u" /cp:1251 /to:A", 1251),
        FromInput("CodePageUtf8", Exe + u" /to:A /CP:UTF-8", 65001),
        Wrong("CodePageNotANumber", Exe + u" /cp:koi8 /to:A", u"\"/cp:koi8\""),
        Wrong("CodePageTooBig", Exe + u" /cp:70000 /to:A", u"\"/cp:70000\""),
        Wrong("CodePageEmpty", Exe + u" /cp: /to:A", u"\"/cp:\""),
        Send("TabsSeparateAndStayInside", u"pellwyn.exe\t/to:A\tтекст\tс табуляцией\t", {u"A"},
             u"текст\tс табуляцией"),
        Send("QuotesInsideAnOptionHoldBlanks", Exe + u" /to:\"Зал 1\",Касса hi",
             {u"Зал 1", u"Касса"}, u"hi"),
        Send("BlanksAroundQuotedNamesDropped", Exe + u" /to:\"A , B\" hi", {u"A", u"B"}, u"hi"),
        Send("LeadingBackslashesDropped", Exe + u" /to:\\\\PC1,pc1 hi", {u"PC1"}, u"hi"),
        Send("OptionsAfterTheTextAreText", Exe + u" /to:A hello /to:B", {u"A"},
             u"hello /to:B"),
        Send("EmojiKept", Exe + u" /to:A Привет 🙂", {u"A"}, u"Привет 🙂"),
        Send("LongestText", Exe + u" /to:A " + std::u16string(MostTextUnits, u'я'), {u"A"},
             std::u16string(MostTextUnits, u'я')),
        ParseCase{"NoTextThenStandardInput", Exe + u" /to:A", StartKind::Send, {u"A"}, false,
                  true},
        ParseCase{"OnlyBlanksAfterTheOptions", Exe + u" /to:A \t ", StartKind::Send, {u"A"}, false,
                  true},
        Wrong("NoRecipients", Exe + u" /cp:866 Привет", u"/to:"),
        Wrong("NoRecipientsNoText", Exe + u" /cp:866", u"/to:"),
        Wrong("EmptyOption", Exe + u" /to: hi", u"\"/to:\""),
        Wrong("EmptyNameBetweenCommas", Exe + u" /to:A,,B hi", u"\"/to:A,,B\""),
        Wrong("TrailingComma", Exe + u" /to:A, hi", u"\"/to:A,\""),
        Wrong("OnlyBackslashes", Exe + u" /to:\\\\ hi", u"Пустое имя"),
        Wrong("QuotedBlankName", Exe + u" /to:\" \" hi", u"Пустое имя"),
        Wrong("UnknownOption", Exe + u" /to:A /x hi", u"\"/x\""),
        Wrong("UnquotedTextStartingWithASlash", Exe + u" /to:A /etc заполнен", u"\"/etc\""),
        Wrong("ToWithoutColon", Exe + u" /to A hi", u"\"/to\""),
        Wrong("FirstMistakeTold", Exe + u" /y /to:A,, hi", u"\"/y\""),
        Wrong("EmptyQuotedText", Exe + u" /to:A \"\"", u"пуст"),
        Wrong("OneUnitTooLong", Exe + u" /to:A " + std::u16string(MostTextUnits + 1, u'я'),
              u"65 000"),
        Wrong("SurrogatePairsCountTwice",
              Exe + u" /to:A " + [] {
                  std::u16string text;
                  for (std::size_t i = 0; i < MostTextUnits / 2; ++i) text += u"🙂";
                  return text + u"x";
              }(),
              u"65 000")),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct SameNameCase {
    const char* name;
    std::u16string a, b;
    bool same;
};

void PrintTo(const SameNameCase& c, std::ostream* os) { *os << c.name; }

class SameNameTest : public ::testing::TestWithParam<SameNameCase> {};

TEST_P(SameNameTest, ComparesNamesWithoutCase) {
    const SameNameCase& c = GetParam();
    EXPECT_EQ(SameComputerName(c.a, c.b), c.same);
    EXPECT_EQ(SameComputerName(c.b, c.a), c.same);
    EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameNameTest,
    ::testing::Values(
        SameNameCase{"Latin", u"ws-01a", u"WS-01A", true},
        SameNameCase{"Russian", u"win10-касса", u"WIN10-КАССА", true},
        SameNameCase{"Yo", u"ёлка", u"ЁЛКА", true},
        SameNameCase{"DifferentName", u"PC1", u"PC2", false},
        SameNameCase{"LookAlikeLatinAndCyrillic", u"PK", u"РК", false},
        SameNameCase{"Longer", u"PC1", u"PC10", false},
        SameNameCase{"NoLetterBecomesTwo", u"straße", u"STRASSE", false},
        SameNameCase{"SignsAreNotLetters", u"÷×", u"×÷", false}),
    [](const ::testing::TestParamInfo<SameNameCase>& info) {
        return std::string(info.param.name);
    });

struct RecipientsCase {
    const char* name;
    std::u16string line;
    Names listed;
    Names recipients;
};

void PrintTo(const RecipientsCase& c, std::ostream* os) { *os << c.name; }

class RecipientsTest : public ::testing::TestWithParam<RecipientsCase> {};

TEST_P(RecipientsTest, NamesEachComputerOnce) {
    const RecipientsCase& c = GetParam();
    const ScriptCommand command = ParseCommandLine(c.line);
    ASSERT_EQ(command.kind, StartKind::Send);
    EXPECT_EQ(Recipients(command, c.listed), c.recipients);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, RecipientsTest,
    ::testing::Values(
        RecipientsCase{"NamedOnlyTheListIgnored", u"p /to:b,A hi", {u"A", u"C"}, {u"b", u"A"}},
        RecipientsCase{"EveryComputer", u"p /to:* hi", {u"A", u"B"}, {u"A", u"B"}},
        RecipientsCase{"NamedFirstThenTheRest", u"p /to:c,* hi", {u"A", u"C", u"B"},
                       {u"c", u"A", u"B"}},
        RecipientsCase{"ListRepeatsAndEmptyRowsOnce", u"p /to:* hi",
                       {u"КАССА", u"", u"касса", u"A"}, {u"КАССА", u"A"}},
        RecipientsCase{"NothingListed", u"p /to:* hi", {}, {}}),
    [](const ::testing::TestParamInfo<RecipientsCase>& info) {
        return std::string(info.param.name);
    });

// The console's code page (866 on a Russian Windows) has the Russian letters
// and the no-break space but no typographic quotes or dashes: anything else
// would print as "?".
bool PrintsInTheConsoleCodePage(const std::u16string& line) {
    for (char16_t c : line) {
        const bool ascii = c >= 0x20 && c < 0x7F;
        const bool russian = (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё';
        if (!ascii && !russian && c != u'\u00A0') return false;
    }
    return true;
}

std::vector<std::u16string> Words(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text + u" ") {
        if (c == u' ' || c == u'\r' || c == u'\n') {
            if (!word.empty() && word != u"\u2014") words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

TEST(PrintedTextsTest, UsageFitsAConsoleAndItsCodePage) {
    for (const std::u16string& line : UsageLines()) {
        EXPECT_LE(line.size(), 79u) << doubles::Utf8(line);
        EXPECT_TRUE(PrintsInTheConsoleCodePage(line)) << doubles::Utf8(line);
        EXPECT_TRUE(line.empty() || line.back() != u' ') << doubles::Utf8(line);
    }
}

TEST(PrintedTextsTest, UsageTellsEveryOptionTheTextRulesAndTheExitCodes) {
    std::u16string usage;
    for (const std::u16string& line : UsageLines()) usage += line + u"\n";
    for (const std::u16string& needed :
         {u"/to:ИМЯ", u"/to:*", u"/cp:", u"utf-8", u"1251", u"866", u"/?", u"кавычк",
          u"стандартного ввода", u"UTF-8", u"UTF-16", u"последнего перевода строки",
          u"65\u00A0000", u"\n0 - ", u"\n1 - ", u"\n2 - "}) {
        EXPECT_NE(usage.find(needed), std::u16string::npos) << doubles::Utf8(needed);
    }
}

// In a box's proportional font nothing may hang on blanks lining up: each
// option starts a paragraph of its own, its explanation after a dash.
TEST(PrintedTextsTest, TheUsageBoxNeedsNoColumns) {
    const std::u16string box = UsageBoxText();
    EXPECT_EQ(box.find(u"  "), std::u16string::npos) << doubles::Utf8(box);
    for (const std::u16string& heading :
         {u"\r\n/to:ИМЯ,ИМЯ \u2014 имена", u"\r\n/to:* \u2014 все", u"\r\nтекст \u2014 всё",
          u"\r\n/cp:КОДИРОВКА \u2014 в какой", u"\r\n/? \u2014 эта справка.\r\n"}) {
        EXPECT_NE(box.find(heading), std::u16string::npos) << doubles::Utf8(heading);
    }
    // One explanation, one line: the box wraps it between words.
    const std::size_t text = box.find(u"\r\nтекст \u2014 ") + 2;
    EXPECT_NE(box.find(u"; в кавычках, если начинается с \"/\"", text), std::u16string::npos);
    EXPECT_LT(box.find(u"UTF-16", text), box.find(u"\r\n", text));
}

TEST(PrintedTextsTest, MistakesAndReportsPrintInTheConsoleCodePage) {
    std::vector<std::u16string> lines = {NoTextMistake,      TooLongMistake,
                                         InputFailedMistake, UnsureInputMistake,
                                         UnknownCodePageMistake, UsageHint};
    for (const char16_t* line : {u"p /cp:1 hi", u"p /to:, hi", u"p /x", u"p /to:A \"\"",
                                 u"p /to:\"A", u"p /cp:x /to:A"}) {
        lines.push_back(ParseCommandLine(line).mistake);
    }
    SendOutcome oneFailed;
    SendToComputer(oneFailed, u"A", true);
    SendToComputer(oneFailed, u"B", false);
    for (const auto& report : {DeliveryReport(oneFailed), DeliveryReport(SendOutcome{})}) {
        lines.push_back(report.back());
    }
    for (const std::u16string& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_TRUE(PrintsInTheConsoleCodePage(line)) << doubles::Utf8(line);
    }
}

}  // namespace

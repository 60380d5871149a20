// A start from a script against the console double: what it prints, where
// its text comes from, its exit code; and the one window of a session against
// the one-window double.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConsoleDouble.h"
#include "Doubles.h"
#include "RunningWindowDouble.h"
#include "app/OneWindow.h"
#include "app/ScriptRun.h"

namespace {

using doubles::Console;
using doubles::RunningWindow;
using Lines = std::vector<std::u16string>;

const std::u16string Exe = u"\"C:\\Pellwyn\\pellwyn.exe\"";

class ScriptRunTest : public ::testing::Test {
protected:
    ScriptRunTest() {
        doubles::Reset();
        doubles::ResetConsole();
    }
};

TEST_F(ScriptRunTest, TheWindowTouchesNoConsole) {
    Console().parentConsole = true;
    Console().input = platform::InputRead::Read;
    EXPECT_EQ(ReadScriptCommand(Exe).kind, StartKind::Window);
    EXPECT_EQ(Console().attaches, 0);
    EXPECT_TRUE(Console().reads.empty());
    EXPECT_TRUE(Console().lines.empty());
}

struct OutputCase {
    const char* name;
    std::u16string arguments;
    bool parentConsole, standardOutput;
    int exitCode;
    bool printsUsage, printsMistake, box;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputTest : public ScriptRunTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputTest, PrintsTheUsageOrTheMistakeWhereItCan) {
    const OutputCase& c = GetParam();
    Console().parentConsole = c.parentConsole;
    Console().standardOutput = c.standardOutput;

    const ScriptCommand command = ReadScriptCommand(Exe + c.arguments);

    EXPECT_EQ(ExitCodeWithoutSending(command), c.exitCode);
    EXPECT_EQ(Console().attaches, 1);
    EXPECT_EQ(Console().lines, c.printsUsage ? UsageLines() : Lines{});
    const Lines mistake = c.printsMistake ? Lines{command.mistake, UsageHint} : Lines{};
    EXPECT_EQ(Console().errors, mistake);
    ASSERT_EQ(Console().boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
        EXPECT_EQ(Console().boxes[0].first, u"Pellwyn");
        EXPECT_EQ(Console().boxes[0].second, UsageBoxText());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OutputTest,
    ::testing::Values(
        OutputCase{"UsageOnTheConsole", u" /?", true, false, 0, true, false, false},
        OutputCase{"UsageToARedirectedOutput", u" /?", false, true, 0, true, false, false},
        OutputCase{"UsageInABoxWithoutAConsole", u" /?", false, false, 0, false, false, true},
        OutputCase{"MistakeOnTheConsole", u" /to:A,,B hi", true, false, 2, false, true, false},
        OutputCase{"MistakeToARedirectedOutput", u" /cp:866 hi", false, true, 2, false, true,
                   false},
        OutputCase{"MistakeWithoutAConsoleSaysNothing", u" /x", false, false, 2, false, false,
                   false}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptRunTest, ATextAfterTheOptionsLeavesTheInputUnread) {
    Console().parentConsole = true;
    Console().input = platform::InputRead::Read;
    Console().inputBytes = "из ввода";
    const ScriptCommand command = ReadScriptCommand(Exe + u" /to:A Обед");
    EXPECT_EQ(command.kind, StartKind::Send);
    EXPECT_EQ(command.text, u"Обед");
    EXPECT_TRUE(Console().reads.empty());
    EXPECT_TRUE(Console().lines.empty());
}

struct InputCase {
    const char* name;
    platform::InputRead input;
    std::string bytes;
    StartKind kind;
    std::u16string text;
    std::u16string mistake;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class StandardInputTest : public ScriptRunTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(StandardInputTest, TakesTheTextFromStandardInput) {
    const InputCase& c = GetParam();
    Console().parentConsole = true;
    Console().input = c.input;
    Console().inputBytes = c.bytes;

    const ScriptCommand command = ReadScriptCommand(Exe + u" /to:A,B");

    EXPECT_EQ(Console().reads, std::vector<std::size_t>{MostInputBytes});
    ASSERT_EQ(command.kind, c.kind) << doubles::Utf8(command.mistake);
    if (c.kind == StartKind::Send) EXPECT_EQ(command.names, (Lines{u"A", u"B"}));
    EXPECT_EQ(doubles::Utf8(command.text), doubles::Utf8(c.text));
    EXPECT_EQ(command.mistake, c.mistake);
    const Lines printed = c.kind == StartKind::Wrong ? Lines{c.mistake, UsageHint} : Lines{};
    EXPECT_EQ(Console().errors, printed);
    EXPECT_TRUE(Console().lines.empty());
}

// The longest text in the widest encoding, with a mark and a line break.
std::string Widest(std::size_t units) {
    std::string bytes = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < units; ++i) bytes += "\xE2\x82\xAC";   // €
    return bytes + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StandardInputTest,
    ::testing::Values(
        InputCase{"Utf8WithItsFinalBreak", platform::InputRead::Read, "Обед в 13:00 🙂\r\n",
                  StartKind::Send, u"Обед в 13:00 🙂", u""},
        InputCase{"EchoInTheConsoleCodePage", platform::InputRead::Read,
                  "\x8E\xA1\xA5\xA4 \r\n", StartKind::Send, u"Обед ", u""},
        InputCase{"AnsiFile", platform::InputRead::Read, "\xCE\xE1\xE5\xE4 \xE2 13:00\r\n",
                  StartKind::Send, u"Обед в 13:00", u""},
        InputCase{"TheLone866WordThatIsAlsoUtf8", platform::InputRead::Read, "\xE2\xA0\xAA",
                  StartKind::Send, u"так", u""},
        InputCase{"NotSureWhichPage", platform::InputRead::Read, "\xE0\xE1\xE2\r\n",
                  StartKind::Wrong, u"", UnsureInputMistake},
        InputCase{"LongestInTheWidestEncoding", platform::InputRead::Read, Widest(MostTextUnits),
                  StartKind::Send, std::u16string(MostTextUnits, u'€'), u""},
        InputCase{"NotRedirected", platform::InputRead::NotRedirected, "", StartKind::Wrong, u"",
                  NoTextMistake},
        InputCase{"PastTheBound", platform::InputRead::Read, Widest(MostTextUnits) + "x",
                  StartKind::Wrong, u"", TooLongMistake},
        InputCase{"WithinTheBoundButTooLong", platform::InputRead::Read,
                  std::string(MostTextUnits + 1, 'a'), StartKind::Wrong, u"", TooLongMistake},
        InputCase{"Failed", platform::InputRead::Failed, "", StartKind::Wrong, u"",
                  InputFailedMistake},
        InputCase{"Empty", platform::InputRead::Read, "", StartKind::Wrong, u"",
                  u"Текст сообщения пуст."},
        InputCase{"OnlyALineBreak", platform::InputRead::Read, "\r\n", StartKind::Wrong, u"",
                  u"Текст сообщения пуст."}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

struct NamedPageCase {
    const char* name;
    std::u16string options;
    StartKind kind;
    std::u16string text;
    std::u16string mistake;
};

void PrintTo(const NamedPageCase& c, std::ostream* os) { *os << c.name; }

class NamedPageTest : public ScriptRunTest, public ::testing::WithParamInterface<NamedPageCase> {};

// E0 E1 E2 is «абв» in 1251, «рст» in 866 and no UTF-8: only /cp: can say.
TEST_P(NamedPageTest, ReadsTheInputInTheCodePageNamed) {
    const NamedPageCase& c = GetParam();
    Console().parentConsole = true;
    Console().input = platform::InputRead::Read;
    Console().inputBytes = "\xE0\xE1\xE2\r\n";
    const ScriptCommand command = ReadScriptCommand(Exe + c.options + u" /to:A");
    ASSERT_EQ(command.kind, c.kind) << doubles::Utf8(command.mistake);
    EXPECT_EQ(command.text, c.text);
    EXPECT_EQ(command.mistake, c.mistake);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, NamedPageTest,
    ::testing::Values(
        NamedPageCase{"Ansi", u" /cp:1251", StartKind::Send, u"абв", u""},
        NamedPageCase{"Console", u" /CP:866", StartKind::Send, u"рст", u""},
        NamedPageCase{"Utf8", u" /cp:utf-8", StartKind::Send, u"\uFFFD\uFFFD\uFFFD", u""},
        NamedPageCase{"NotASystemPage", u" /cp:437", StartKind::Wrong, u"",
                      UnknownCodePageMistake},
        NamedPageCase{"NotANumber", u" /cp:koi8", StartKind::Wrong, u"",
                      u"Неизвестная кодировка в ключе \"/cp:koi8\": нужен номер кодовой "
                      u"страницы или utf-8."}),
    [](const ::testing::TestParamInfo<NamedPageCase>& info) {
        return std::string(info.param.name);
    });

struct ReportCase {
    const char* name;
    Lines names;
    std::vector<char> delivered;
    Lines lines;
    int exitCode;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportTest : public ScriptRunTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, PrintsWhoDidNotGetItThenASummary) {
    const ReportCase& c = GetParam();
    Console().parentConsole = true;
    platform::AttachParentConsole();
    SendOutcome outcome;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        SendToComputer(outcome, c.names[i], c.delivered[i]);
    }
    EXPECT_EQ(DeliveryReport(outcome), c.lines);
    EXPECT_EQ(ReportDelivery(outcome), c.exitCode);
    EXPECT_EQ(Console().lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReportTest,
    ::testing::Values(
        ReportCase{"EveryOneGotIt", {u"A", u"B", u"C"}, {1, 1, 1}, {u"Доставлено: 3 из 3."}, 0},
        ReportCase{"TheSecondOfThreeFailed", {u"A", u"КАССА", u"C"}, {1, 0, 1},
                   {u"КАССА", u"Доставлено: 2 из 3, не доставлено: 1."}, 1},
        ReportCase{"NoneGotIt", {u"A", u"B"}, {0, 0},
                   {u"A", u"B", u"Доставлено: 0 из 2, не доставлено: 2."}, 1},
        ReportCase{"NoComputer", {}, {},
                   {u"Не найдено ни одного компьютера: сообщение никому не отправлено."}, 1},
        ReportCase{"TwelveDigitsAndMore",
                   Lines(12, u"PC"), std::vector<char>(12, 1), {u"Доставлено: 12 из 12."}, 0}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptRunTest, AReportWithoutAConsoleIsOnlyTheExitCode) {
    SendOutcome outcome;
    SendToComputer(outcome, u"A", true);
    SendToComputer(outcome, u"B", false);
    EXPECT_EQ(ReportDelivery(outcome), ExitNotDelivered);
    EXPECT_TRUE(Console().lines.empty());
    EXPECT_TRUE(Console().boxes.empty());
}

struct OneWindowCase {
    const char* name;
    std::u16string exeBaseName;
    std::optional<doubles::Holder> holder;   // of the record for "pellwyn"
    bool claimsFail;
    bool opens, claimed;
    Lines claims, broughtBack;
};

void PrintTo(const OneWindowCase& c, std::ostream* os) { *os << c.name; }

class OneWindowTest : public ::testing::TestWithParam<OneWindowCase> {
protected:
    OneWindowTest() { doubles::ResetRunningWindow(); }
};

const std::u16string Record = u"Pellwyn.Window.PELLWYN";

TEST_P(OneWindowTest, OpensTheWindowOrBringsTheRunningOneBack) {
    const OneWindowCase& c = GetParam();
    if (c.holder) RunningWindow().heldElsewhere[Record] = *c.holder;
    RunningWindow().claimsFail = c.claimsFail;

    platform::WindowClaim claim = 0;
    EXPECT_EQ(OpenOneWindow(c.exeBaseName, claim), c.opens);

    EXPECT_EQ(claim != 0, c.claimed);
    EXPECT_EQ(RunningWindow().claimsOpen, c.claimed ? 1 : 0);
    EXPECT_EQ(RunningWindow().claimed, c.claims);
    EXPECT_EQ(RunningWindow().broughtBack, c.broughtBack);
    for (std::uint32_t wait : RunningWindow().waits) EXPECT_EQ(wait, BringBackWaitMs);
    if (c.claimed) {
        platform::PublishWindow(claim, 0x1234);
        EXPECT_EQ(RunningWindow().mine.at(OneWindowName(c.exeBaseName)), 0x1234u);
        platform::ReleaseWindowClaim(claim);
        EXPECT_EQ(RunningWindow().claimsOpen, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OneWindowTest,
    ::testing::Values(
        OneWindowCase{"FirstStartClaims", u"pellwyn", std::nullopt, false, true, true, {Record},
                      {}},
        OneWindowCase{"SecondStartBringsTheWindowBack", u"pellwyn", doubles::Holder::Showing,
                      false, false, false, {Record}, {Record}},
        OneWindowCase{"TheExeNamesCaseDoesNotMatter", u"PellWyn", doubles::Holder::Showing, false,
                      false, false, {Record}, {Record}},
        OneWindowCase{"ACopyUnderAnotherNameHasItsOwn", u"other", doubles::Holder::Showing,
                      false, true, true, {u"Pellwyn.Window.OTHER"}, {}},
        // In doubt, a window of its own rather than none.
        OneWindowCase{"AHolderWithoutAWindowInTime", u"pellwyn", doubles::Holder::Starting,
                      false, true, false, {Record}, {}},
        OneWindowCase{"AHolderThatIsEndingLeavesTheNameFree", u"pellwyn",
                      doubles::Holder::Ending, false, true, true, {Record, Record}, {}},
        OneWindowCase{"NoClaimPossibleTheWindowOpensRegardless", u"pellwyn", std::nullopt, true,
                      true, false, {Record}, {}}),
    [](const ::testing::TestParamInfo<OneWindowCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace

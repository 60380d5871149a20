// Sending the message to the ticked computers and reporting the failures.
#include "Fixture.h"
#include "messaging/SendOutcome.h"

namespace {

using doubles::Computer;
using doubles::Messenger;
using doubles::WarningBoxes;

const std::u16string BoxHead = u"Не удалось отправить сообщение на компьютеры:\r\n";

// Sends run side by side, so in no particular order.
std::vector<std::u16string> Recipients() {
    std::vector<std::u16string> to;
    for (const auto& call : Messenger().calls) to.push_back(call.to);
    std::sort(to.begin(), to.end());
    return to;
}

std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

class SendingTest : public FormTest {
protected:
    // Starts with computers A, B, C, D in the list.
    void StartWith(std::vector<int> ticked, const std::u16string& text) {
        doubles::Network().resources = {Computer("\\\\D"), Computer("\\\\B"), Computer("\\\\A"),
                                        Computer("\\\\C")};
        Start();
        for (int i : ticked) form->List1.impl().ClickItem(i);
        form->Text1.impl().Type(text);
        ForgetJournal();
    }

    void Send() { form->Command1.impl().Press(CmdSend); }
};

struct SendCase {
    const char* name;
    std::vector<int> ticked;
    std::u16string text;
    std::map<std::u16string, std::uint32_t> answers;
    bool label3Before;
    std::vector<std::u16string> sent;
    std::u16string failed;   // the box's names; none when empty
    bool label3After;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SendTableTest : public SendingTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTableTest, SendsToTheTickedAndReportsTheFailures) {
    const SendCase& c = GetParam();
    Messenger().answers = c.answers;
    StartWith(c.ticked, c.text);
    if (c.label3Before) form->Label3.Show();

    Send();

    EXPECT_EQ(Recipients(), c.sent);
    EXPECT_EQ(form->state.FailedComputers, c.failed);
    if (c.failed.empty()) {
        EXPECT_TRUE(WarningBoxes().empty());
    } else {
        ASSERT_EQ(WarningBoxes().size(), 1u);
        EXPECT_EQ(WarningBoxes()[0].text, BoxHead + c.failed);
        EXPECT_EQ(WarningBoxes()[0].title, u"Pellwyn");
        EXPECT_EQ(WarningBoxes()[0].pointer, ui::Pointer::Default);
    }
    EXPECT_EQ(Label3Shown(), c.label3After);
    EXPECT_TRUE(InOrder({"Window.Pointer=Hourglass", "Window.Pointer=Default", "Text1.SetFocus"}));
}

INSTANTIATE_TEST_SUITE_P(
    Sends, SendTableTest,
    ::testing::Values(
        SendCase{"NothingTicked", {}, u"привет", {}, true, {}, u"", true},
        SendCase{"NothingTickedIndicatorHidden", {}, u"привет", {}, false, {}, u"", false},
        SendCase{"EmptyTextSkipsEveryone", {0, 2}, u"", {}, false, {}, u"", false},
        SendCase{"SecondOfThreeFails", {0, 1, 3}, u"привет", {{u"B", 2273}}, false,
                 {u"A", u"B", u"D"}, u"B\r\n", true},
        SendCase{"AllFailInListOrder", {3, 0, 2}, u"привет",
                 {{u"A", 2273}, {u"C", 53}, {u"D", 2273}}, false, {u"A", u"C", u"D"},
                 u"A\r\nC\r\nD\r\n", false},
        SendCase{"AllFailIndicatorStaysShown", {1}, u"x", {{u"B", 2273}}, true, {u"B"},
                 u"B\r\n", true}),
    CaseName<SendCase>);

struct TextCase {
    const char* name;
    std::u16string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class BoundaryTest : public SendingTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BoundaryTest, TextCrossesAsUtf16WithItsByteLength) {
    const std::u16string& text = GetParam().text;
    StartWith({0}, text);
    Send();
    ASSERT_EQ(Messenger().calls.size(), 1u);
    const doubles::SendCall& call = Messenger().calls[0];
    EXPECT_EQ(call.server, u"");
    EXPECT_EQ(call.to, u"A");
    EXPECT_EQ(call.from, u"WORKSTATION");
    EXPECT_EQ(call.length, 2 * text.size());
    EXPECT_EQ(call.bytes, Utf16Bytes(text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BoundaryTest,
    ::testing::Values(TextCase{"Cyrillic", u"Привет, мир! Ёлка\r\nвторая строка"},
                      // U+1F600 is two code units, so four bytes.
                      TextCase{"OutsideTheBasicPlane", u"smile \U0001F600 end"},
                      TextCase{"LongestText", std::u16string(65000, u'ж')}),
    CaseName<TextCase>);

TEST_F(SendingTest, SendingTwiceKeepsTheTicksAndRebuildsTheFailures) {
    Messenger().answers = {{u"B", 2273}};
    StartWith({0, 1}, u"раз");
    Send();
    EXPECT_EQ(form->state.FailedComputers, u"B\r\n");
    Messenger().answers.clear();
    Send();
    EXPECT_EQ(form->state.FailedComputers, u"");
    EXPECT_EQ(Recipients(), (std::vector<std::u16string>{u"A", u"A", u"B", u"B"}));
    EXPECT_TRUE(form->List1.Checked(0));
    EXPECT_TRUE(form->List1.Checked(1));
    EXPECT_EQ(WarningBoxes().size(), 1u);
}

TEST_F(SendingTest, TypingAfterASuccessHidesTheIndicator) {
    StartWith({0}, u"a");
    Send();
    ASSERT_TRUE(Label3Shown());
    form->Text1.impl().Type(u"б");
    EXPECT_FALSE(Label3Shown());
}

struct NameCase {
    const char* name;
    std::optional<std::string> computerName;
    std::u16string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ComputerNameTest : public SendingTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ComputerNameTest, SenderIsThisComputersName) {
    Messenger().computerName = GetParam().computerName;
    StartWith({1}, u"hi");
    EXPECT_EQ(form->state.LocalComputerName, GetParam().expected);
    Send();
    ASSERT_EQ(Messenger().calls.size(), 1u);
    EXPECT_EQ(Messenger().calls[0].from, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ComputerNameTest,
    ::testing::Values(NameCase{"Readable", std::string("WS-01"), u"WS-01"},
                      NameCase{"Cyrillic", std::string("\xCF\xCA\x31"), u"ПК1"},   // 1251
                      NameCase{"Longest", std::string(254, 'N'), std::u16string(254, u'N')},
                      // Unreadable: the start-up goes on and sends carry an empty sender.
                      NameCase{"Unreadable", std::nullopt, u""}),
    CaseName<NameCase>);

}  // namespace

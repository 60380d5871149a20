// Delivery to one computer: the messenger, then the terminal-services route
// where the messenger is missing; the split of a long text.
#include "Fixture.h"
#include "SessionsDouble.h"
#include "messaging/Delivery.h"
#include "platform/RemoteSessions.h"

namespace {

using doubles::Messenger;
using doubles::Session;
using doubles::Sessions;

constexpr std::int32_t Active = platform::WtsActive;
constexpr std::int32_t Connected = 1;
constexpr std::int32_t Disconnected = 4;
constexpr std::int32_t Listen = 6;

class DeliveryTest : public ::testing::Test {
protected:
    DeliveryTest() { doubles::Reset(); }
    ~DeliveryTest() override {
        // Whatever the route did, it gave back every server and every list.
        EXPECT_EQ(Sessions().openNow, 0);
        EXPECT_EQ(Sessions().listsNow, 0);
        EXPECT_EQ(Sessions().localServerCalls, 0);
        EXPECT_EQ(Sessions().unknownHandles, 0);
    }

    static std::vector<std::uint32_t> SessionsMessaged() {
        std::vector<std::uint32_t> ids;
        for (const auto& m : Sessions().messages) ids.push_back(m.session);
        return ids;
    }
};

struct RouteCase {
    const char* name;
    std::uint32_t messenger;
    std::optional<doubles::SessionServer> server;   // none: it cannot be opened
    bool opened;                                    // the route asked for the server
    std::vector<std::uint32_t> messaged;
    bool delivered;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RouteTest : public DeliveryTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, DeliversThroughTheMessengerOrTheActiveSessions) {
    const RouteCase& c = GetParam();
    Messenger().answers = {{u"PC", c.messenger}};
    if (c.server) Sessions().servers[u"PC"] = *c.server;

    EXPECT_EQ(DeliverMessage(u"PC", u"WS-01", u"привет"), c.delivered);

    ASSERT_EQ(Messenger().calls.size(), 1u);
    EXPECT_EQ(Messenger().calls[0].to, u"PC");
    EXPECT_EQ(Sessions().opens, c.opened ? std::vector<std::u16string>{u"PC"}
                                         : std::vector<std::u16string>{});
    EXPECT_EQ(SessionsMessaged(), c.messaged);
}

const doubles::SessionServer Served(std::vector<Session> sessions, bool enumerates = true) {
    return {true, enumerates, std::move(sessions)};
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTest,
    ::testing::Values(
        RouteCase{"MessengerDelivers", 0, Served({{1, Active}}), false, {}, true},
        RouteCase{"NoMessengerOneActive", 50, Served({{1, Active}}), true, {1}, true},
        RouteCase{"NoAliasTwoActiveOneDisconnected", 2273,
                  Served({{0, Disconnected}, {1, Active}, {2, Active}}), true, {1, 2}, true},
        RouteCase{"OnlyDisconnected", 50, Served({{0, Disconnected}, {3, Connected}}), true, {},
                  false},
        RouteCase{"OnlyTheListener", 2273, Served({{65536, Listen}}), true, {}, false},
        RouteCase{"NoSessions", 50, Served({}), true, {}, false},
        RouteCase{"CannotBeOpened", 50, std::nullopt, true, {}, false},
        RouteCase{"EnumerationFails", 2273, Served({{1, Active}}, false), true, {}, false},
        RouteCase{"OneOfTwoRefuses", 50, Served({{1, Active, true}, {2, Active}}), true, {1, 2},
                  true},
        RouteCase{"TheOnlyActiveRefuses", 50, Served({{1, Active, true}}), true, {1}, false},
        // On XP the console is session 0 and active.
        RouteCase{"ConsoleSessionZero", 2273, Served({{0, Active}}), true, {0}, true},
        RouteCase{"AccessDenied", 5, Served({{1, Active}}), false, {}, false},
        RouteCase{"BadNetworkPath", 53, Served({{1, Active}}), false, {}, false},
        RouteCase{"InvalidParameter", 87, Served({{1, Active}}), false, {}, false},
        RouteCase{"RpcServerUnavailable", 1722, Served({{1, Active}}), false, {}, false},
        RouteCase{"NetworkError", 2136, Served({{1, Active}}), false, {}, false}),
    CaseName<RouteCase>);

struct TitleCase {
    const char* name;
    std::u16string sender;
    std::u16string title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleTest : public DeliveryTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, TitleAndTextCrossWithTheirByteLengths) {
    const std::u16string text = u"Привет, мир \U0001F600\r\nвторая";
    Messenger().answers = {{u"PC", 50}};
    Sessions().servers[u"PC"] = Served({{2, Active}});
    ASSERT_TRUE(DeliverMessage(u"PC", GetParam().sender, text));
    ASSERT_EQ(Sessions().messages.size(), 1u);
    const doubles::SessionMessage& m = Sessions().messages[0];
    EXPECT_EQ(m.server, u"PC");
    EXPECT_EQ(m.title, GetParam().title);
    EXPECT_EQ(m.titleLength, 2 * GetParam().title.size());
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.textLength, 2 * text.size());
    EXPECT_EQ(m.style, platform::MbOk | platform::MbIconInformation);
    EXPECT_EQ(m.timeout, 0u);
    EXPECT_EQ(m.wait, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    ::testing::Values(TitleCase{"FromThisComputer", u"WS-01", u"Сообщение от WS-01"},
                      TitleCase{"CyrillicSender", u"ПК1", u"Сообщение от ПК1"},
                      TitleCase{"NoSenderName", u"", u"Сообщение"},
                      TitleCase{"OverlongSender", std::u16string(600, u'N'),
                                u"Сообщение от " + std::u16string(499, u'N')},
                      // The 512th unit would be the first half of the pair.
                      TitleCase{"OverlongSenderCutBeforeASurrogatePair",
                                std::u16string(498, u'N') + u"\U0001F600" + u"NN",
                                u"Сообщение от " + std::u16string(498, u'N')}),
    CaseName<TitleCase>);

struct SplitCase {
    const char* name;
    std::u16string text;
    std::vector<std::size_t> lengths;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

std::u16string Units(std::size_t n, char16_t c) { return std::u16string(n, c); }

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, PartsFitAndRejoinExactly) {
    const std::vector<std::u16string> parts = SplitForSessions(GetParam().text);
    std::vector<std::size_t> lengths;
    std::u16string joined;
    for (const auto& part : parts) {
        lengths.push_back(part.size());
        joined += part;
        EXPECT_LE(part.size(), SessionTextUnits);
    }
    EXPECT_EQ(lengths, GetParam().lengths);
    EXPECT_EQ(joined, GetParam().text);
}

const std::u16string Smile = u"\U0001F600";

std::u16string Words(std::size_t n) {
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i) text += u"слово ";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(
        SplitCase{"Short", u"привет", {6}},
        SplitCase{"ExactlyOnePart", Units(512, u'a'), {512}},
        SplitCase{"OneUnitOver", Units(513, u'a'), {512, 1}},
        SplitCase{"AfterTheLastSpace", Units(500, u'a') + u" " + Units(100, u'b'), {501, 100}},
        SplitCase{"SpaceTooFarBack", Units(300, u'a') + u" " + Units(300, u'b'), {512, 89}},
        SplitCase{"AfterALineBreak", Units(450, u'a') + u"\r\n" + Units(200, u'b'), {452, 200}},
        SplitCase{"SurrogatePairAtTheLimit", Units(511, u'a') + Smile + Units(10, u'b'),
                  {511, 12}},
        SplitCase{"SurrogatePairJustInside", Units(510, u'a') + Smile + Units(10, u'b'),
                  {512, 10}},
        SplitCase{"CrLfAtTheLimit", Units(511, u'a') + u"\r\n" + Units(10, u'b'), {511, 12}},
        SplitCase{"ThreeParts", Units(1200, u'ж'), {512, 512, 176}},
        // Six units a word: 85 words fill 510 units, the space ends the part.
        SplitCase{"WordsCutAtSpaces", Words(200), {510, 510, 180}}),
    CaseName<SplitCase>);

TEST_F(DeliveryTest, LongTextGoesOutInNumberedParts) {
    const std::u16string text = Units(1200, u'ж');
    Messenger().answers = {{u"PC", 50}};
    Sessions().servers[u"PC"] = Served({{1, Active}, {2, Active}});
    ASSERT_TRUE(DeliverMessage(u"PC", u"WS", text));
    std::vector<std::u16string> titles;
    std::u16string joined;
    for (const auto& m : Sessions().messages) {
        titles.push_back(m.title);
        if (m.session == 2) joined += m.text;
    }
    EXPECT_EQ(titles, (std::vector<std::u16string>{
                          u"Сообщение от WS (1/3)", u"Сообщение от WS (2/3)",
                          u"Сообщение от WS (3/3)", u"Сообщение от WS (1/3)",
                          u"Сообщение от WS (2/3)", u"Сообщение от WS (3/3)"}));
    EXPECT_EQ(joined, text);
}

TEST_F(DeliveryTest, AnOverlongSenderIsCutToLeaveRoomForThePartNumber) {
    Messenger().answers = {{u"PC", 50}};
    Sessions().servers[u"PC"] = Served({{1, Active}});
    ASSERT_TRUE(DeliverMessage(u"PC", std::u16string(600, u'N'), Units(1200, u'ж')));
    ASSERT_EQ(Sessions().messages.size(), 3u);
    const std::u16string head = u"Сообщение от " + std::u16string(493, u'N');
    EXPECT_EQ(Sessions().messages[0].title, head + u" (1/3)");
    EXPECT_EQ(Sessions().messages[2].title, head + u" (3/3)");
    EXPECT_EQ(Sessions().messages[2].title.size(), SessionTextUnits);
}

TEST_F(DeliveryTest, ASessionThatRefusesAPartDoesNotCount) {
    Messenger().answers = {{u"PC", 50}};
    Sessions().servers[u"PC"] = Served({{1, Active, true}});
    EXPECT_FALSE(DeliverMessage(u"PC", u"WS", Units(1200, u'ж')));
    EXPECT_EQ(SessionsMessaged(), std::vector<std::uint32_t>{1});   // no later parts
}

// Five ticked computers of a network where no computer has a messenger.
class SessionsFormTest : public FormTest {};

TEST_F(SessionsFormTest, FailuresOfTheSessionRouteAreListedInListOrder) {
    doubles::Network().resources = {doubles::Computer("\\\\E-ONE"),
                                    doubles::Computer("\\\\A-TWO"),
                                    doubles::Computer("\\\\C-SHUT"),
                                    doubles::Computer("\\\\B-NONE"),
                                    doubles::Computer("\\\\D-REFUSES")};
    for (const char16_t* name : {u"A-TWO", u"B-NONE", u"C-SHUT", u"D-REFUSES", u"E-ONE"}) {
        Messenger().answers[name] = 50;
    }
    auto& servers = Sessions().servers;
    servers[u"A-TWO"] = Served({{0, Disconnected}, {1, Active}, {2, Active}});
    servers[u"B-NONE"] = Served({{0, Disconnected}});
    servers[u"D-REFUSES"] = Served({{1, Active, true}});
    servers[u"E-ONE"] = Served({{1, Active}});
    Start();
    for (int i = 0; i < 5; ++i) form->List1.impl().ClickItem(i);
    form->Text1.impl().Type(u"обед");
    form->Label3.Hide();

    form->Command1.impl().Press(CmdSend);

    ASSERT_EQ(doubles::WarningBoxes().size(), 1u);
    EXPECT_EQ(doubles::WarningBoxes()[0].text,
              u"Не удалось отправить сообщение на компьютеры:\r\nB-NONE\r\nC-SHUT\r\nD-REFUSES\r\n");
    EXPECT_TRUE(Label3Shown());
    int delivered = 0;
    for (const auto& m : Sessions().messages) {
        if (m.accepted && m.text == u"обед" && m.title == u"Сообщение от WORKSTATION") ++delivered;
    }
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(Sessions().openNow, 0);
    EXPECT_EQ(Sessions().listsNow, 0);
}

}  // namespace

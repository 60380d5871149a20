// Sending to the ticked computers side by side while the window answers.
#include "Fixture.h"
#include "ThreadsDouble.h"
#include "messaging/SideBySide.h"
#include "platform/Text.h"

namespace {

using doubles::Messenger;
using doubles::Shell;
using doubles::WarningBoxes;

const std::u16string BoxHead = u"Не удалось отправить сообщение на компьютеры:\r\n";

class SideBySideTest : public FormTest {
protected:
    ~SideBySideTest() override { doubles::ResetThreads(); }

    // Starts with the named computers in the list, all ticked, every send held.
    void StartTicked(const std::vector<std::string>& names, const std::u16string& text) {
        for (const std::string& name : names) {
            doubles::Network().resources.push_back(doubles::Computer("\\\\" + name));
            Messenger().held.insert(std::u16string(name.begin(), name.end()));
        }
        Start();
        for (int i = 0; i < form->List1.Count(); ++i) form->List1.impl().ClickItem(i);
        form->Text1.impl().Type(text);
        form->Label3.Hide();
        ForgetJournal();
    }

    // Runs step once, on the window's thread, when n sends wait; then releases
    // the sends in the order given.
    void WhenWaiting(int n, std::function<void()> step, std::vector<std::u16string> order) {
        auto stepped = std::make_shared<bool>(false);
        doubles::WhileWaiting() = [=]() mutable {
            if (!*stepped) {
                if (doubles::HeldSendsWaiting() < n) return;
                *stepped = true;
                if (step) step();
                return;
            }
            if (order.empty()) return;
            doubles::ReleaseSend(order.front());
            order.erase(order.begin());
        };
    }

    void Send() { form->Command1.impl().Press(CmdSend); }

    static std::map<std::u16string, int> CallsPerName() {
        std::map<std::u16string, int> calls;
        for (const auto& call : Messenger().calls) ++calls[call.to];
        return calls;
    }

    std::vector<std::string> SinceWaitStarted() {
        const auto& journal = doubles::Journal();
        auto at = std::find(journal.begin(), journal.end(), "Window.WaitWhileBusy");
        return {at, journal.end()};
    }
};

TEST_F(SideBySideTest, ResultsInAnyOrderGiveOneBoxInListOrder) {
    Messenger().answers = {{u"A", 53}, {u"C", 2136}, {u"D", 5}};
    StartTicked({"D", "B", "A", "C"}, u"обед");
    WhenWaiting(4, nullptr, {u"D", u"C", u"B", u"A"});

    Send();

    ASSERT_EQ(WarningBoxes().size(), 1u);
    EXPECT_EQ(WarningBoxes()[0].text, BoxHead + u"A\r\nC\r\nD\r\n");
    EXPECT_EQ(WarningBoxes()[0].pointer, ui::Pointer::Default);
    EXPECT_TRUE(Label3Shown());
    EXPECT_EQ(CallsPerName(),
              (std::map<std::u16string, int>{{u"A", 1}, {u"B", 1}, {u"C", 1}, {u"D", 1}}));
    EXPECT_TRUE(InOrder({"Window.Pointer=Hourglass", "Window.WaitWhileBusy", "Window.WaitOver",
                         "Label.Show=отправлено", "Window.Pointer=Default", "WarningBox",
                         "Text1.SetFocus"}));
}

// A send from the window starts one thread besides its deliveries: the one
// that paces its progress.
constexpr int PaceThread = 1;

TEST_F(SideBySideTest, AtMost256AtOnceAndEachComputerOnce) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("PC" + std::to_string(1000 + i));
    StartTicked(names, u"x");
    Messenger().held.clear();
    for (const std::string& name : names) Messenger().delayMs[{name.begin(), name.end()}] = 5;

    Send();

    const doubles::ThreadsSettings threads = doubles::Threads();
    EXPECT_EQ(threads.started, 256 + PaceThread);
    EXPECT_LE(threads.mostRunning, 256 + PaceThread);
    EXPECT_EQ(threads.released, threads.started);
    EXPECT_EQ(threads.stackReservation, DeliveryStackReservation);
    const auto calls = CallsPerName();
    EXPECT_EQ(calls.size(), names.size());
    for (const auto& [name, n] : calls) EXPECT_EQ(n, 1) << doubles::Utf8(name);
    EXPECT_TRUE(WarningBoxes().empty());
}

// A send that takes long shows how far it has come where «отправлено» stands,
// on the taskbar button and, while the window is hidden, in the tray's tip;
// at its end the usual indicator comes back.
TEST_F(SideBySideTest, ALongSendShowsItsProgressThenTheUsualIndicator) {
    Messenger().answers = {{u"C", 53}};
    StartTicked({"A", "B", "C"}, u"обед");
    form->window.TaskbarButtonCreated();
    const auto window = static_cast<std::uintptr_t>(form->window.Handle());
    const auto tip = [] { return std::u16string(Shell().calls.back().second.szTip); };
    struct Seen {
        std::u16string caption, tip;
        platform::TaskbarProgress state;
        std::pair<std::uint64_t, std::uint64_t> value;
    };
    Seen shown{}, hidden{};
    int step = 0;
    doubles::WhileWaiting() = [&] {
        const std::u16string& caption = form->Label3.impl().caption;
        if (step == 0 && doubles::HeldSendsWaiting() == 3) {
            doubles::ReleaseSend(u"A");
            step = 1;
        } else if (step == 1 && caption == u"Отправка: 1 из 3" && Label3Shown()) {
            shown = Seen{caption, tip(), doubles::Taskbar().state[window],
                     doubles::Taskbar().value[window]};
            form->Command1.impl().Press(CmdMinimise);
            doubles::ReleaseSend(u"B");
            step = 2;
        } else if (step == 2 && tip() == u"Отправка: 2 из 3") {
            hidden = Seen{caption, tip(), doubles::Taskbar().state[window],
                      doubles::Taskbar().value[window]};
            doubles::ReleaseSend(u"C");
            step = 3;
        }
    };

    Send();

    ASSERT_EQ(step, 3);
    EXPECT_EQ(shown.tip, u"Pellwyn");   // shown, the tip stays
    EXPECT_EQ(shown.state, platform::TaskbarProgress::Normal);
    EXPECT_EQ(shown.value, std::make_pair(std::uint64_t{1}, std::uint64_t{3}));
    EXPECT_EQ(hidden.caption, u"Отправка: 2 из 3");
    EXPECT_EQ(hidden.value, std::make_pair(std::uint64_t{2}, std::uint64_t{3}));
    EXPECT_EQ(form->Label3.impl().caption, u"отправлено");
    EXPECT_TRUE(Label3Shown());   // two of them got it
    EXPECT_EQ(doubles::Taskbar().state[window], platform::TaskbarProgress::None);
    EXPECT_EQ(tip(), u"Pellwyn");
    ASSERT_EQ(WarningBoxes().size(), 1u);
    EXPECT_EQ(WarningBoxes()[0].text, BoxHead + u"C\r\n");
}

// A send over within half a second shows no progress at all.
TEST_F(SideBySideTest, AQuickSendShowsNoProgress) {
    StartTicked({"A", "B"}, u"обед");
    WhenWaiting(2, nullptr, {u"A", u"B"});

    Send();

    EXPECT_EQ(Count("Label.Caption=Отправка: 0 из 2") + Count("Label.Caption=Отправка: 1 из 2") +
                  Count("Label.Caption=Отправка: 2 из 2"),
              0);
    EXPECT_EQ(form->Label3.impl().caption, u"отправлено");
}

// Slow computers are waited for together: 256 sends are under way at once
// before any of them answers.
TEST_F(SideBySideTest, TwoHundredFiftySixSlowSendsAreWaitedForTogether) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("PC" + std::to_string(1000 + i));
    StartTicked(names, u"x");
    int waitingAtOnce = 0;
    doubles::WhileWaiting() = [&] {
        if (waitingAtOnce != 0 || doubles::HeldSendsWaiting() < 256) return;
        waitingAtOnce = doubles::HeldSendsWaiting();
        for (const std::string& name : names) doubles::ReleaseSend({name.begin(), name.end()});
    };

    Send();

    EXPECT_EQ(waitingAtOnce, 256);
    EXPECT_EQ(CallsPerName().size(), names.size());
}

TEST_F(SideBySideTest, TheWindowHandlesEventsWhileSendsArePending) {
    StartTicked({"A", "B"}, u"обед");
    const float widthBefore = form->Text1.Width();
    ui::Pointer pointer = ui::Pointer::Default;
    WhenWaiting(2, [&] {
        pointer = Window().pointer;
        Window().UserResize(9000, 6000);
        form->Text1.impl().Type(u"!");
    }, {u"A", u"B"});

    Send();

    EXPECT_EQ(pointer, ui::Pointer::Hourglass);
    const std::vector<std::string> after = SinceWaitStarted();
    const auto resized = std::find(after.begin(), after.end(), "Window.Resize");
    const auto over = std::find(after.begin(), after.end(), "Window.WaitOver");
    EXPECT_LT(resized, over);
    EXPECT_GT(form->Text1.Width(), widthBefore);   // laid out anew meanwhile
    EXPECT_EQ(Messenger().calls[0].bytes.size(), 8u);   // the text as it was read
    EXPECT_TRUE(Label3Shown());
}

TEST_F(SideBySideTest, InputThatStartsWorkIsNotTakenDuringASend) {
    StartTicked({"A", "B"}, u"обед");
    WhenWaiting(2, [&] {
        form->Command1.impl().Press(CmdSend);
        form->Command1.impl().Press(CmdClear);
        form->Command1.impl().Press(CmdRefresh);
    }, {u"A", u"B"});

    Send();

    EXPECT_EQ(CallsPerName(), (std::map<std::u16string, int>{{u"A", 1}, {u"B", 1}}));
    EXPECT_EQ(form->Text1.Text(), u"обед");
    EXPECT_TRUE(doubles::JournalOf("WNetOpenEnumA").empty());
    EXPECT_EQ(Count("Window.WaitWhileBusy"), 1);
}

TEST_F(SideBySideTest, HidingToTheTrayStillWorksDuringASend) {
    StartTicked({"A"}, u"обед");
    WhenWaiting(1, [&] { form->Command1.impl().Press(CmdMinimise); }, {u"A"});
    Send();
    EXPECT_FALSE(Window().visible);
    EXPECT_EQ(CallsPerName(), (std::map<std::u16string, int>{{u"A", 1}}));
}

struct CloseCase {
    const char* name;
    std::function<void(Form1&)> close;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDuringSendTest : public SideBySideTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringSendTest, TheCloseWaitsForTheSendAndTheWindowUnloadsOnce) {
    Messenger().answers = {{u"B", 53}};
    StartTicked({"A", "B", "C"}, u"обед");
    bool unloadedWhileSending = false;
    WhenWaiting(3, [&] {
        GetParam().close(*form);
        unloadedWhileSending = Window().unloaded;
    }, {u"C", u"A", u"B"});

    Send();

    EXPECT_FALSE(unloadedWhileSending);
    EXPECT_TRUE(Window().unloaded);
    EXPECT_EQ(Count("Window.Unload"), 1);
    EXPECT_EQ(CallsPerName().size(), 3u);
    EXPECT_TRUE(InOrder({"Window.CloseHeld", "Window.WaitOver", "Window.QueryUnload",
                         "Window.Unload", "RegSetValueExW(MeWidth,type=4,size=4)",
                         "Shell_NotifyIconW(2)"}));
    EXPECT_TRUE(WarningBoxes().empty());   // the user asked to go
}

INSTANTIATE_TEST_SUITE_P(
    Closes, CloseDuringSendTest,
    ::testing::Values(
        CloseCase{"CloseBox",
                  [](Form1& f) { f.window.impl().BeginUnload(ui::CloseReason::CloseBox); }},
        CloseCase{"TrayExit", [](Form1& f) { f.MnuTrayExit.impl().Choose(); }},
        CloseCase{"TwoCloses",
                  [](Form1& f) {
                      f.window.impl().BeginUnload(ui::CloseReason::CloseBox);
                      f.window.RequestUnload();
                  }}),
    CaseName<CloseCase>);

TEST_F(SideBySideTest, AtSessionEndTheSendsEndFirstAndTheWindowUnloadsAtOnce) {
    StartTicked({"A", "B"}, u"обед");
    Messenger().held.clear();
    Messenger().delayMs = {{u"A", 30}, {u"B", 60}};
    bool closed = false;
    doubles::WhileWaiting() = [&] {
        if (closed) return;
        closed = true;
        Window().BeginUnload(ui::CloseReason::SessionEnd);
    };

    Send();

    EXPECT_TRUE(Window().unloaded);
    EXPECT_TRUE(InOrder({"Window.WaitWhileBusy", "Window.QueryUnload", "Window.Unload",
                         "RegSetValueExW(MeWidth,type=4,size=4)", "Window.WaitOver"}));
    EXPECT_EQ(CallsPerName().size(), 2u);
    EXPECT_EQ(doubles::Threads().running, 0);
    EXPECT_TRUE(WarningBoxes().empty());
}

struct StartCase {
    const char* name;
    int starts;        // threads that start before the platform refuses
    int started;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ThreadStartTest : public SideBySideTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ThreadStartTest, EveryComputerIsSentToOnceHoweverManyThreadsStart) {
    StartTicked({"A", "B", "C", "D", "E"}, u"обед");
    Messenger().held.clear();
    Messenger().answers = {{u"C", 53}};
    doubles::SetStartsBeforeFailing(GetParam().starts);

    Send();

    EXPECT_EQ(doubles::Threads().started, GetParam().started);
    EXPECT_EQ(CallsPerName().size(), 5u);
    EXPECT_EQ(Messenger().calls.size(), 5u);
    ASSERT_EQ(WarningBoxes().size(), 1u);
    EXPECT_EQ(WarningBoxes()[0].text, BoxHead + u"C\r\n");
    EXPECT_EQ(Count("Window.WaitWhileBusy"), GetParam().started > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, ThreadStartTest,
                         ::testing::Values(StartCase{"None", 0, 0}, StartCase{"Two", 2, 2},
                                           StartCase{"All", -1, 5 + PaceThread}),
                         CaseName<StartCase>);

TEST(DeliverSideBySide, NoComputersStartNoThreadsAndWaitForNothing) {
    doubles::Reset();
    bool waited = false;
    EXPECT_TRUE(DeliverSideBySide({}, u"WS", u"x", [&](const auto&) { waited = true; },
                                  [](std::size_t, bool) {})
                    .empty());
    EXPECT_FALSE(waited);
    EXPECT_EQ(doubles::Threads().started, 0);
}

// Each outcome is told once, from the worker that had it, in the place of its
// name; the answer holds the same outcomes in list order.
TEST(DeliverSideBySide, EachOutcomeIsToldOnceInItsPlace) {
    doubles::Reset();
    std::vector<std::u16string> names;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "PC" + std::to_string(1000 + i);
        names.emplace_back(name.begin(), name.end());
        if (i % 7 == 0) doubles::Messenger().answers[names.back()] = 53;
    }
    std::mutex guard;
    std::vector<int> told(names.size(), 0);
    std::vector<char> toldDelivered(names.size(), 2);
    const auto each = [&](std::size_t place, bool delivered) {
        std::lock_guard<std::mutex> lock(guard);
        ++told[place];
        toldDelivered[place] = delivered ? 1 : 0;
    };
    const auto wait = [](const std::vector<platform::ThreadHandle>& threads) {
        for (platform::ThreadHandle thread : threads) platform::WaitForThread(thread);
    };

    const std::vector<char> delivered = DeliverSideBySide(names, u"WS", u"x", wait, each);

    ASSERT_EQ(delivered.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(told[i], 1) << i;
        EXPECT_EQ(delivered[i], i % 7 == 0 ? 0 : 1) << i;
        EXPECT_EQ(toldDelivered[i], delivered[i]) << i;
    }
    EXPECT_EQ(doubles::Threads().started, 256);
    doubles::ResetThreads();
}

}  // namespace

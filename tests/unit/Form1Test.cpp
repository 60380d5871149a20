// The main window's design, start-up, command dispatch, sent indicator and shut-down.
#include "Fixture.h"
#include "platform/Registry.h"

namespace {

using doubles::Journal;

struct ButtonCase {
    int index;
    const char16_t* caption;
    ui::Bounds bounds;
    int tabIndex;
    bool cancel;
};

const ButtonCase Buttons[] = {
    {CmdSend, u"Отправить", {60, 3420, 1875, 375}, 1, false},
    {CmdMinimise, u"Свернуть", {4020, 3420, 1875, 375}, 2, true},
    {CmdClear, u"Очистить", {2040, 3420, 1875, 375}, 3, false},
    {CmdRefresh, u"Обновить сеть", {4020, 60, 1875, 375}, 5, false},
};

void ExpectBounds(const ui::Bounds& actual, const ui::Bounds& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

// A design's text, compared by its characters.
std::u16string Text(const char16_t* text) { return text != nullptr ? text : u"(null)"; }

void ExpectControlFont(const ui::Font& font) {
    EXPECT_EQ(Text(font.face), u"MS Sans Serif");
    EXPECT_EQ(font.points, 9.75f);
    EXPECT_EQ(font.charset, 204);
}

TEST_F(FormTest, ControlsStandAtTheirDesign) {
    form = std::make_unique<Form1>();
    EXPECT_EQ(form->window.ClientWidth(), 5985);
    EXPECT_EQ(form->window.ClientHeight(), 3870);
    EXPECT_EQ(form->window.Caption(), u"Pellwyn");

    const ui::TextBoxDesign& text = form->Text1.impl().design;
    ExpectBounds(text.bounds, {60, 540, 3855, 2775});
    ExpectControlFont(text.font);
    EXPECT_EQ(text.tabIndex, 0);
    EXPECT_TRUE(text.verticalScrollBar);
    EXPECT_EQ(text.maxLength, 65000);
    EXPECT_TRUE(text.buttonTextColour);

    for (const ButtonCase& b : Buttons) {
        SCOPED_TRACE(b.index);
        const ui::ButtonDesign& design = form->Command1.impl().buttons.at(b.index);
        EXPECT_EQ(Text(design.caption), b.caption);
        ExpectBounds(design.bounds, b.bounds);
        ExpectControlFont(design.font);
        EXPECT_EQ(design.tabIndex, b.tabIndex);
        EXPECT_EQ(design.cancel, b.cancel);
    }

    const ui::LabelDesign& label1 = form->Label1.impl().design;
    EXPECT_EQ(Text(label1.caption), u"Сообщение:");
    ExpectBounds(label1.bounds, {60, 120, 1275, 255});
    ExpectControlFont(label1.font);
    EXPECT_TRUE(form->Label1.impl().visible);
    EXPECT_EQ(form->Label1.impl().labels, &form->Text1);

    const ui::LabelDesign& label3 = form->Label3.impl().design;
    EXPECT_EQ(Text(label3.caption), u"отправлено");
    ExpectBounds(label3.bounds, {1500, 120, 2520, 255});   // ends where «Обновить сеть» starts
    ExpectControlFont(label3.font);
    EXPECT_FALSE(form->Label3.impl().visible);

    ExpectBounds(form->List1.impl().bounds, {4020, 540, 1875, 2760});
}

TEST_F(FormTest, TrayMenuHasItsFourItems) {
    form = std::make_unique<Form1>();
    const auto& items = form->MnuTray.impl().items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(form->MnuTray.impl().caption, u"Трей");
    const std::pair<const char16_t*, bool> expected[] = {
        {u"Показать", false}, {u"Скрыть", true}, {u"-", true}, {u"Выход", true}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->caption, expected[i].first);
        EXPECT_EQ(items[i]->enabled, expected[i].second);
    }
}

TEST_F(FormTest, StartUpRunsItsStepsInOrder) {
    Start();
    EXPECT_TRUE(InOrder({
        "Window.Load",
        "SetWindowPos(4660,-1,0,0,0,0,3)",
        "Window.Top=3412.5",
        "Window.Left=4447.5",
        "RegCreateKeyExW(2147483649,Software\\pellwyn\\Position,class=,options=0,access=983103,zero)",
        "Window.Caption=Pellwyn",
        "Shell_NotifyIconW(0)",
        "Window.Pointer=Hourglass",
        "WNetOpenEnumA(5,0,2,zero)",
        "Window.Pointer=Default",
        "GetComputerNameA(255)",
        "Window.Show",
        "Window.Resize",
        "Text1.SetFocus",
    }));
    EXPECT_TRUE(form->state.WindowShown);
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(form->state.PositionKey, u"Software\\pellwyn\\Position");
    EXPECT_EQ(form->tray.TrayTip, u"Pellwyn");
    EXPECT_FALSE(Label3Shown());
}

TEST_F(FormTest, ResizesBeforeTheFirstDisplayDoNothing) {
    const doubles::RegistryValue zero{platform::RegDword, {0, 0, 0, 0}};
    doubles::Registry().keys["Software\\pellwyn\\Position"] = {
        {"MeWidth", zero}, {"MeHeight", zero}, {"MeLeft", zero}, {"MeTop", zero}};
    Start();
    // A stored zero size is asked for at load and grown at the first display.
    EXPECT_TRUE(InOrder({"Window.Width=0", "Window.Height=0", "Window.Show", "Window.Height=4275",
                         "Window.Width=6105"}));
    EXPECT_EQ(Count("Window.Enabled=false"), 2);
}

struct DispatchCase {
    const char* name;
    int index;
    bool textCleared;
    bool refreshed;
    bool hidden;
    bool focused;
    bool label3Hidden;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class DispatchTest : public FormTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, PressDoesWhatItsIndexSays) {
    const DispatchCase& c = GetParam();
    Start();
    form->Text1.impl().text = u"привет";
    form->Label3.Show();
    ForgetJournal();

    form->Command1.impl().Press(c.index);

    EXPECT_EQ(form->Text1.Text().empty(), c.textCleared);
    EXPECT_EQ(Count("WNetOpenEnumA(5,0,2,zero)"), c.refreshed ? 1 : 0);
    EXPECT_EQ(Window().visible, !c.hidden);
    EXPECT_EQ(Count("Text1.SetFocus"), c.focused ? 1 : 0);
    EXPECT_EQ(Label3Shown(), !c.label3Hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchTest,
    ::testing::Values(
        // Send with nothing ticked: nothing sent, the indicator left alone.
        DispatchCase{"Send", CmdSend, false, false, false, true, false},
        DispatchCase{"Minimise", CmdMinimise, false, false, true, false, false},
        DispatchCase{"Clear", CmdClear, true, false, false, true, true},
        DispatchCase{"Refresh", CmdRefresh, false, true, false, true, true},
        DispatchCase{"BelowRange", -1, false, false, false, false, false},
        DispatchCase{"AboveRange", 4, false, false, false, false, false}),
    CaseName<DispatchCase>);

TEST_F(FormTest, ClearOfAnEmptyTextStillHidesTheIndicatorAndFocusesText) {
    Start();
    form->Label3.Show();
    ForgetJournal();
    form->Command1.impl().Press(CmdClear);
    EXPECT_FALSE(Label3Shown());
    EXPECT_EQ(Count("Text1.SetFocus"), 1);
}

TEST_F(FormTest, TypingHidesTheIndicator) {
    Start();
    form->Label3.Show();
    form->Text1.impl().Type(u"а");
    EXPECT_FALSE(Label3Shown());
}

TEST_F(FormTest, ListClickHidesTheIndicatorAndFocusesText) {
    doubles::Network().resources = {doubles::Computer("\\\\ALPHA")};
    Start();
    form->Label3.Show();
    ForgetJournal();
    form->List1.impl().ClickItem(0);
    EXPECT_FALSE(Label3Shown());
    EXPECT_EQ(Count("Text1.SetFocus"), 1);
}

TEST_F(FormTest, FocusGoesToTextOnlyWhileItIsVisible) {
    Start();
    form->Command1.impl().Press(CmdMinimise);
    ForgetJournal();
    form->List1.Click(ui::ClickSource::Mouse);
    form->Command1.impl().Press(CmdClear);
    EXPECT_EQ(Count("Text1.SetFocus"), 0);
}

struct CloseCase {
    const char* name;
    void (*close)(Form1&);
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseTest : public FormTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EveryCloseUnloadsOnceSavingThenRemovingTheIcon) {
    Start();
    ForgetJournal();
    GetParam().close(*form);
    EXPECT_TRUE(Window().unloaded);
    EXPECT_EQ(Count("Window.QueryUnload"), 1);
    EXPECT_EQ(Count("Window.Unload"), 1);
    EXPECT_TRUE(InOrder({"Window.QueryUnload", "Window.Unload", "RegSetValueExW(MeWidth,type=4,size=4)",
                         "RegSetValueExW(MeTop,type=4,size=4)", "Shell_NotifyIconW(2)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, CloseTest,
    ::testing::Values(
        CloseCase{"CloseBox", [](Form1& f) { f.window.impl().BeginUnload(ui::CloseReason::CloseBox); }},
        CloseCase{"SessionEnd",
                  [](Form1& f) { f.window.impl().BeginUnload(ui::CloseReason::SessionEnd); }},
        CloseCase{"Exit", [](Form1& f) { f.MnuTrayExit.impl().Choose(); }},
        CloseCase{"ExitWhileHidden",
                  [](Form1& f) {
                      f.Command1.impl().Press(CmdMinimise);
                      f.MnuTrayExit.impl().Choose();
                  }}),
    CaseName<CloseCase>);

}  // namespace

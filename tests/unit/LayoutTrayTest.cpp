// Minimum size, layout, capture of the normal geometry, hiding into the tray
// and the tray icon's record and notifications.
#include <cmath>
#include <cstring>

#include "Fixture.h"
#include "tray/TrayIcon.h"
#include "app/WindowLayout.h"

namespace {

using doubles::Shell;

class LayoutTest : public FormTest {
protected:
    ui::Bounds Text() { return form->Text1.impl().bounds; }
    ui::Bounds List() { return form->List1.impl().bounds; }
    ui::Bounds Button(int index) { return form->Command1.impl().buttons.at(index).bounds; }
};

TEST_F(LayoutTest, DesignClientAreaLaysTheControlsOutAsDesigned) {
    Start();
    ASSERT_EQ(form->window.ClientWidth(), 5985);
    ASSERT_EQ(form->window.ClientHeight(), 3870);
    EXPECT_EQ(List().left, 4020);
    EXPECT_EQ(Text().width, 3855 + 5);
    EXPECT_EQ(Text().height, 2775 - 20);
    EXPECT_EQ(List().height, Text().height);
    for (int index : {CmdSend, CmdMinimise, CmdClear}) EXPECT_EQ(Button(index).top, 3420 - 25);
    // Nothing else moves.
    EXPECT_EQ(Text().left, 60);
    EXPECT_EQ(Text().top, 540);
    EXPECT_EQ(List().top, 540);
    EXPECT_EQ(List().width, 1875);
    EXPECT_EQ(Button(CmdSend).left, 60);
    EXPECT_EQ(Button(CmdClear).left, 2040);
    EXPECT_EQ(Button(CmdRefresh).top, 60);
    EXPECT_EQ(Button(CmdRefresh).left, 4020);
    EXPECT_EQ(Button(CmdMinimise).left, 4020);
}

TEST_F(LayoutTest, ControlsFollowALargerWindow) {
    Start();
    Window().UserResize(9000, 7000);
    const float clientWidth = 9000 - doubles::FrameWidth;
    const float clientHeight = 7000 - doubles::FrameHeight;
    EXPECT_EQ(Text().height, clientHeight - 540 - 375 - 200);
    EXPECT_EQ(Text().width, clientWidth - 1875 - 250);
    EXPECT_EQ(List().left, Text().width + 60 + 100);
    EXPECT_EQ(Button(CmdRefresh).left, List().left);
    EXPECT_EQ(Button(CmdMinimise).left, List().left);
    EXPECT_EQ(Button(CmdSend).top, Text().height + 540 + 100);
    EXPECT_EQ(Button(CmdClear).top, Button(CmdSend).top);
    EXPECT_EQ(Button(CmdMinimise).top, Button(CmdSend).top);
}

struct SnapCase {
    const char* name;
    float width, height;
    float snappedWidth, snappedHeight;
    int nestedResizes;
};

void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

class SnapTest : public LayoutTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapTest, TooSmallSnapsToTheMinimumInThatDimensionOnly) {
    const SnapCase& c = GetParam();
    Start();
    Window().UserResize(8000, 6000);
    ForgetJournal();
    Window().UserResize(c.width, c.height);
    EXPECT_EQ(form->window.Width(), c.snappedWidth);
    EXPECT_EQ(form->window.Height(), c.snappedHeight);
    EXPECT_EQ(Count("Window.Resize"), 1 + c.nestedResizes);
    EXPECT_EQ(Count("Window.Enabled=false"), c.nestedResizes);
    EXPECT_EQ(form->state.SavedWidth, c.snappedWidth);
    EXPECT_EQ(form->state.SavedHeight, c.snappedHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SnapTest,
    ::testing::Values(SnapCase{"TooLow", 7000, 3000, 7000, 4275, 1},
                      SnapCase{"TooNarrow", 5000, 5000, 6105, 5000, 1},
                      SnapCase{"Both", 100, 100, 6105, 4275, 2},
                      SnapCase{"ExactlyTheMinimum", 6105, 4275, 6105, 4275, 0}),
    CaseName<SnapCase>);

TEST_F(LayoutTest, TheNestedResizeRunsTheWholeHandlerWithTheCorrectedSize) {
    Start();
    ForgetJournal();
    Window().UserResize(100, 100);
    // Outer: height set (nested: width set (nested: lays out)), then the outer
    // call goes on with the values current when each check is tested.
    EXPECT_TRUE(InOrder({"Window.Resize", "Window.Enabled=false", "Window.Height=4275",
                         "Window.Resize", "Window.Enabled=false", "Window.Width=6105",
                         "Window.Resize", "Window.Enabled=true", "Window.Enabled=true"}));
    EXPECT_EQ(Count("Window.Width=6105"), 1);
}

TEST_F(LayoutTest, MaximisingLaysOutButKeepsTheNormalGeometry) {
    Start();
    Window().left = 300;
    Window().top = 200;
    Window().UserResize(7001, 5001);
    const MainWindowState before = form->state;
    Window().width = 15000;
    Window().height = 11100;
    Window().UserSetState(ui::WindowState::Maximised);
    EXPECT_EQ(Text().width, 15000 - doubles::FrameWidth - 1875 - 250);
    EXPECT_EQ(form->state.SavedWidth, before.SavedWidth);
    EXPECT_EQ(form->state.SavedHeight, before.SavedHeight);
    EXPECT_EQ(form->state.SavedLeft, 300);
    EXPECT_EQ(form->state.SavedTop, 200);

    Window().width = 7500;
    Window().height = 5500;
    Window().UserSetState(ui::WindowState::Normal);
    EXPECT_EQ(form->state.SavedWidth, 7500);
    EXPECT_EQ(form->state.SavedHeight, 5500);
}

TEST_F(LayoutTest, CaptureRoundsHalvesToTheEvenNeighbour) {
    Start();
    const std::pair<float, std::int32_t> cases[] = {
        {6500.5f, 6500}, {6501.5f, 6502}, {6500.4f, 6500}, {6500.6f, 6501}, {7000.0f, 7000}};
    for (const auto& [value, rounded] : cases) {
        Window().left = value;
        Window().top = -value;
        Window().UserResize(value, value);
        EXPECT_EQ(form->state.SavedWidth, rounded) << value;
        EXPECT_EQ(form->state.SavedHeight, rounded) << value;
        EXPECT_EQ(form->state.SavedLeft, rounded) << value;
        EXPECT_EQ(form->state.SavedTop, -rounded) << value;
    }
}

TEST_F(LayoutTest, NothingHappensWhileTheWindowIsHidden) {
    Start();
    HideToTray(*form);
    const MainWindowState before = form->state;
    ForgetJournal();
    Window().UserResize(100, 100);
    EXPECT_EQ(Count("Window.Enabled=false"), 0);
    EXPECT_EQ(form->state.SavedWidth, before.SavedWidth);
}

class TrayHidingTest : public FormTest {
protected:
    void ExpectHidden() {
        EXPECT_FALSE(form->state.WindowShown);
        EXPECT_FALSE(Window().visible);
        EXPECT_EQ(Window().state, ui::WindowState::Minimised);
        EXPECT_FALSE(Window().showInTaskbar);
        EXPECT_TRUE(form->MnuTrayShow.impl().enabled);
        EXPECT_FALSE(form->MnuTrayHide.impl().enabled);
    }

    void ExpectShown() {
        EXPECT_TRUE(form->state.WindowShown);
        EXPECT_TRUE(Window().visible);
        EXPECT_EQ(Window().state, ui::WindowState::Normal);
        EXPECT_TRUE(Window().showInTaskbar);
        EXPECT_FALSE(form->MnuTrayShow.impl().enabled);
        EXPECT_TRUE(form->MnuTrayHide.impl().enabled);
        EXPECT_EQ(Window().focus, u"Text1");
    }
};

struct HideCase {
    const char* name;
    void (*hide)(Form1&);
};

void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class HideTest : public TrayHidingTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideTest, EveryWayOfHidingHidesIntoTheTray) {
    Start();
    GetParam().hide(*form);
    ExpectHidden();
    form->MnuTrayShow.impl().Choose();
    ExpectShown();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HideTest,
    ::testing::Values(
        HideCase{"MinimiseButton", [](Form1& f) { f.Command1.impl().Press(CmdMinimise); }},
        HideCase{"Esc", [](Form1& f) { f.Command1.impl().PressEsc(); }},
        HideCase{"TrayMenuHide", [](Form1& f) { f.MnuTrayHide.impl().Choose(); }},
        HideCase{"TitleBarMinimise",
                 [](Form1& f) { f.window.impl().UserSetState(ui::WindowState::Minimised); }},
        HideCase{"FromMaximised",
                 [](Form1& f) {
                     f.window.impl().UserSetState(ui::WindowState::Maximised);
                     f.Command1.impl().Press(CmdMinimise);
                 }}),
    CaseName<HideCase>);

TEST_F(TrayHidingTest, HideAndShowWriteEveryStateEveryTime) {
    Start();
    ForgetJournal();
    HideToTray(*form);
    HideToTray(*form);
    EXPECT_EQ(Count("Window.State=Minimised"), 2);
    EXPECT_EQ(Count("Window.Hide"), 3);   // the first Resize hides too
    EXPECT_EQ(Count("Window.ShowInTaskbar=false"), 3);
    EXPECT_EQ(Count("Menu.Показать=enabled"), 3);
    EXPECT_EQ(Count("Menu.Скрыть=disabled"), 3);
    ForgetJournal();
    ShowFromTray(*form);
    ShowFromTray(*form);
    EXPECT_EQ(Count("Window.Show"), 2);
    EXPECT_EQ(Count("Window.State=Normal"), 2);
    EXPECT_EQ(Count("Window.ShowInTaskbar=true"), 2);
    EXPECT_EQ(Count("Menu.Показать=disabled"), 2);
    EXPECT_EQ(Count("Menu.Скрыть=enabled"), 2);
    EXPECT_EQ(Count("Text1.SetFocus"), 2);
}

// Given its taskbar button only once it is shown, the window is hidden and
// shown again, and the keyboard can stay with the taskbar the user clicked:
// it comes back once, already owning its button, and then takes the focus.
TEST_F(TrayHidingTest, TheWindowOwnsItsTaskbarButtonBeforeItIsShown) {
    Start();
    HideToTray(*form);
    ForgetJournal();
    ShowFromTray(*form);
    EXPECT_TRUE(InOrder({"Window.ShowInTaskbar=true", "Window.Show", "Window.State=Normal",
                         "Text1.SetFocus"}));
    EXPECT_EQ(Count("Window.ShowInTaskbar=true"), 1);
    ExpectShown();
}

TEST_F(TrayHidingTest, ComingBackLaysOutWithoutSnappingOrCapturing) {
    Start();
    HideToTray(*form);
    const MainWindowState before = form->state;
    ForgetJournal();
    ShowFromTray(*form);
    EXPECT_EQ(Count("Window.Enabled=false"), 0);
    EXPECT_EQ(form->state.SavedWidth, before.SavedWidth);
    ExpectShown();
}

TEST_F(TrayHidingTest, WithoutATrayIconHidingMinimisesIntoTheTaskbar) {
    Shell().accept = false;
    Start();
    for (auto hide : {+[](Form1& f) { f.Command1.impl().Press(CmdMinimise); },
                      +[](Form1& f) { f.Command1.impl().PressEsc(); },
                      +[](Form1& f) { f.MnuTrayHide.impl().Choose(); },
                      +[](Form1& f) { f.window.impl().UserSetState(ui::WindowState::Minimised); }}) {
        hide(*form);
        EXPECT_EQ(Window().state, ui::WindowState::Minimised);
        EXPECT_TRUE(Window().visible);
        EXPECT_TRUE(Window().showInTaskbar);
        EXPECT_TRUE(form->state.WindowShown);
        // Back through its taskbar button.
        Window().UserSetState(ui::WindowState::Normal);
        EXPECT_TRUE(Window().visible);
    }
}

TEST_F(TrayHidingTest, ShellRestartAddsTheIconAgain) {
    Start();
    ASSERT_EQ(Shell().calls.size(), 1u);
    Shell().icons.clear();   // the shell restarted without our icon
    form->window.TaskbarCreated();
    EXPECT_TRUE(form->tray.IconShown);
    ASSERT_EQ(Shell().calls.size(), 2u);
    EXPECT_EQ(Shell().calls[1].first, platform::NimAdd);
    EXPECT_EQ(std::memcmp(&Shell().calls[1].second, &Shell().calls[0].second,
                          sizeof(platform::NotifyIconDataW)),
              0);
    EXPECT_EQ(Shell().icons.size(), 1u);
    form->Command1.impl().Press(CmdMinimise);
    EXPECT_FALSE(Window().visible);
}

TEST_F(TrayHidingTest, ShellRestartThatKeptTheIconLeavesItInUse) {
    Start();
    form->window.TaskbarCreated();   // the add is refused as a duplicate
    EXPECT_TRUE(form->tray.IconShown);
    EXPECT_EQ(Shell().icons.size(), 1u);
    form->Command1.impl().Press(CmdMinimise);
    EXPECT_FALSE(Window().visible);
}

TEST_F(TrayHidingTest, ShellRestartThatRefusesTheIconLeavesTheTaskbar) {
    Start();
    Shell().icons.clear();
    Shell().accept = false;
    form->window.TaskbarCreated();
    EXPECT_FALSE(form->tray.IconShown);
    form->Command1.impl().Press(CmdMinimise);
    EXPECT_TRUE(Window().visible);
    EXPECT_TRUE(Window().showInTaskbar);
}

// Hidden in the tray when the shell restarts and refuses the icon again:
// nothing else could bring the window back, so it comes back at once.
TEST_F(TrayHidingTest, HiddenWindowWhoseIconIsLostComesBack) {
    Start();
    form->Command1.impl().Press(CmdMinimise);
    ASSERT_FALSE(Window().visible);
    Shell().icons.clear();
    Shell().accept = false;
    form->window.TaskbarCreated();
    EXPECT_FALSE(form->tray.IconShown);
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Window().state, ui::WindowState::Normal);
    EXPECT_TRUE(Window().showInTaskbar);
    EXPECT_TRUE(form->state.WindowShown);
    EXPECT_FALSE(form->MnuTrayShow.impl().enabled);
    EXPECT_TRUE(form->MnuTrayHide.impl().enabled);
    EXPECT_EQ(Window().focus, u"Text1");
    // From now on hiding minimises into the taskbar.
    form->Command1.impl().Press(CmdMinimise);
    EXPECT_TRUE(Window().visible);
    EXPECT_TRUE(Window().showInTaskbar);
}

TEST_F(FormTest, TrayRecordIsTheFirstEditionLayout) {
    Start();
    ASSERT_EQ(Shell().calls.size(), 1u);
    const auto [message, data] = Shell().calls[0];
    EXPECT_EQ(message, platform::NimAdd);
    EXPECT_EQ(data.cbSize, 152u);
    EXPECT_EQ(data.hWnd, form->window.Handle());
    EXPECT_EQ(data.uID, 101u);
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 513u);
    EXPECT_EQ(data.hIcon, form->window.IconHandle());
    EXPECT_EQ(std::u16string(data.szTip), u"Pellwyn");
    for (std::size_t i = 8; i < 64; ++i) EXPECT_EQ(data.szTip[i], u' ') << i;
    EXPECT_EQ(Window().notificationIcon, 101u);

    form->MnuTrayExit.impl().Choose();
    ASSERT_EQ(Shell().calls.size(), 2u);
    EXPECT_EQ(Shell().calls[1].first, platform::NimDelete);
    EXPECT_EQ(std::memcmp(&Shell().calls[1].second, &data, sizeof data), 0);
}

// The tip goes to the shell in UTF-16, whatever the ANSI code page, and is cut
// to 63 units between characters.
TEST_F(FormTest, TipIsCutAtSixtyThreeUnitsBetweenCharacters) {
    struct {
        std::u16string title, tip;
    } const cases[] = {
        {std::u16string(70, u'Ж'), std::u16string(63, u'Ж')},
        {std::u16string(62, u'ж') + u"🙂" + u"x", std::u16string(62, u'ж')},
        {std::u16string(61, u'ж') + u"🙂" + u"x", std::u16string(61, u'ж') + u"🙂"},
        {u"Отправка: 5 из 20 — «Ёлка» 🙂", u"Отправка: 5 из 20 — «Ёлка» 🙂"},
    };
    for (const auto& c : cases) {
        form = std::make_unique<Form1>();
        form->tray.TrayTip = c.title;
        TrayAdd(form->tray, form->window);
        const auto& tip = Shell().calls.back().second.szTip;
        EXPECT_EQ(doubles::Utf8(tip), doubles::Utf8(c.tip));
        form.reset();
        doubles::Reset();
    }
}

// A tip changed while the icon is there modifies the tip alone; the icon's
// record keeps it for a later add; without an icon nothing goes to the shell.
TEST_F(FormTest, TheTipChangesWhileTheIconIsThere) {
    Start();
    const std::size_t before = Shell().calls.size();
    TrayShowTip(form->tray, u"Отправка: 5 из 20");
    ASSERT_EQ(Shell().calls.size(), before + 1);
    const auto& [message, data] = Shell().calls.back();
    EXPECT_EQ(message, platform::NimModify);
    EXPECT_EQ(data.uFlags, platform::NifTip);
    EXPECT_EQ(data.uID, TrayIconId);
    EXPECT_EQ(std::u16string(data.szTip), u"Отправка: 5 из 20");
    EXPECT_EQ(std::u16string(form->tray.TrayData.szTip), std::u16string(data.szTip));
    EXPECT_NE(form->tray.TrayData.uFlags & platform::NifIcon, 0u);

    form->tray.IconShown = false;
    TrayShowTip(form->tray, form->tray.TrayTip);
    EXPECT_EQ(Shell().calls.size(), before + 1);
}

// Hidden while a send's progress stands in the window, the tip says it at
// once, with no new outcome needed; shown again, the tip is the title.
TEST_F(FormTest, HidingDuringASendPutsItsProgressInTheTip) {
    Start();
    form->state.ProgressShown = true;
    form->state.ProgressCaption = u"Отправка: 5 из 20";
    HideToTray(*form);
    EXPECT_EQ(std::u16string(Shell().calls.back().second.szTip), u"Отправка: 5 из 20");
    ShowFromTray(*form);
    EXPECT_EQ(std::u16string(Shell().calls.back().second.szTip), u"Pellwyn");

    form->state.ProgressShown = false;   // no send: hiding leaves the tip alone
    const std::size_t before = Shell().calls.size();
    HideToTray(*form);
    EXPECT_EQ(Shell().calls.size(), before);
}

struct NotificationCase {
    const char* name;
    float x, y;
    bool toggles;
    bool popsUp;
};

void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.name; }

class NotificationTest : public TrayHidingTest,
                         public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationTest, CodeDecidesTheAction) {
    const NotificationCase& c = GetParam();
    Start();
    form->window.MouseDown(1, 0, c.x, c.y);
    EXPECT_EQ(!form->state.WindowShown, c.toggles);
    EXPECT_EQ(Window().popups, c.popsUp ? 1 : 0);
    if (c.toggles) {
        form->window.MouseDown(1, 0, c.x, c.y);
        ExpectShown();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NotificationTest,
    ::testing::Values(NotificationCase{"MouseMove", 512 * 15, 0, false, false},
                      NotificationCase{"LeftDown", 513 * 15, 0, true, false},
                      NotificationCase{"LeftUp", 514 * 15, 0, false, false},
                      NotificationCase{"LeftDoubleClick", 515 * 15, 0, false, false},
                      NotificationCase{"RightDown", 516 * 15, 0, false, true},
                      NotificationCase{"RightUp", 517 * 15, 0, false, false},
                      NotificationCase{"RightDoubleClick", 518 * 15, 0, false, false},
                      NotificationCase{"OtherCode", 519 * 15, 0, false, false},
                      NotificationCase{"BetweenCodes", 513 * 15 + 1, 0, false, false},
                      NotificationCase{"YNotZero", 513 * 15, 15, false, false},
                      NotificationCase{"RightDownYNotZero", 516 * 15, 1, false, false}),
    CaseName<NotificationCase>);

TEST_F(TrayHidingTest, DoubleClickOnTheIconTogglesOnce) {
    Start();
    for (int code : {512, 513, 514, 515, 514}) form->window.MouseDown(1, 0, code * 15.0f, 0);
    ExpectHidden();
}

TEST_F(TrayHidingTest, NotificationsFollowTheScreensTwipsPerPixel) {
    doubles::Screen().twipsPerPixel = 12;   // 120 DPI
    Start();
    form->window.MouseDown(1, 0, 513 * 15.0f, 0);
    EXPECT_TRUE(form->state.WindowShown);
    form->window.MouseDown(1, 0, 513 * 12.0f, 0);
    EXPECT_FALSE(form->state.WindowShown);
}

// The shell's code comes as pixels in twips, a product that single precision
// rounds. How it was rounded depends on the arithmetic that made it (x87
// registers keep more bits than a float), so a twips value one step of single
// precision either side of the product must decode just as the product does,
// at every screen density; a quarter of a pixel off is no code.
class ScreenDensityTest : public TrayHidingTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenDensityTest, EveryCodeDecodesHoweverItsTwipsWereRounded) {
    const float twipsPerPixel = 1440.0f / static_cast<float>(GetParam());
    doubles::Screen().twipsPerPixel = twipsPerPixel;
    Start();
    for (int code = 511; code <= 519; ++code) {
        const float product = static_cast<float>(code) * twipsPerPixel;
        const float below = std::nextafter(product, 0.0f);
        const float above = std::nextafter(product, 2 * product);
        const float offCode = (static_cast<float>(code) + 0.25f) * twipsPerPixel;
        for (const float x : {product, below, above, offCode}) {
            const bool shown = form->state.WindowShown;
            const int popups = Window().popups;
            form->window.MouseDown(1, 0, x, 0);
            const bool isCode = x != offCode;
            EXPECT_EQ(form->state.WindowShown != shown, isCode && code == 513)
                << "code " << code << ", x " << x;
            EXPECT_EQ(Window().popups - popups, isCode && code == 516 ? 1 : 0)
                << "code " << code << ", x " << x;
        }
    }
    // Three toggles hid it; a fourth brings it back with the focus in the text.
    form->window.MouseDown(1, 0, 513 * twipsPerPixel, 0);
    ExpectShown();
}

// 100 % to 300 % scaling, the system DPIs Windows offers.
INSTANTIATE_TEST_SUITE_P(Dpi, ScreenDensityTest,
                         ::testing::Values(96, 108, 120, 144, 168, 192, 216, 240, 264, 288),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

}  // namespace

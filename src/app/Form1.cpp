// Form1's controls as they are made, its handlers set once, and the Load,
// command dispatch and Unload procedures.
#include "app/Form1.h"

#include "messaging/SideBySide.h"
#include "platform/WindowManager.h"
#include "settings/PositionStore.h"
#include "settings/SettingsKey.h"

namespace {

// The Command1 buttons by their CommandIndex.
constexpr ui::ButtonDesign CommandButtons[] = {
    {{60, 3420, 1875, 375}, u"Отправить", ControlFont, 1, false},
    {{4020, 3420, 1875, 375}, u"Свернуть", ControlFont, 2, true},
    {{2040, 3420, 1875, 375}, u"Очистить", ControlFont, 3, false},
    {{4020, 60, 1875, 375}, u"Обновить сеть", ControlFont, 5, false},
};

}  // namespace

Form1::Form1()
    : window({5985, 3870, ui::AppTitle()}),
      Text1(window, {{60, 540, 3855, 2775}, ControlFont, 0, true, 65000, true}),
      Command1(window),
      Label1(window, {{60, 120, 1275, 255}, u"Сообщение:", ControlFont, 4, true}),
      // As wide as room allows, ending with the text box: it also shows «Отправка: k из n».
      Label3(window, {{1500, 120, 2520, 255}, u"отправлено", ControlFont, 6, false}),
      List1(window, {{4020, 540, 1875, 2760}, {}, 7}),
      MnuTray(window, u"Трей"),
      MnuTrayShow(MnuTray, u"Показать", false),
      MnuTrayHide(MnuTray, u"Скрыть", true),
      MnuTray1(MnuTray, u"-", true),
      MnuTrayExit(MnuTray, u"Выход", true),
      MnuList(window, u"Список"),
      MnuListCheckAll(MnuList, u"Отметить все", true),
      MnuListUncheckAll(MnuList, u"Снять все отметки", true),
      MnuList1(MnuList, u"-", true),
      MnuListAdd(MnuList, u"Добавить компьютер…", true),
      MnuListRemove(MnuList, u"Убрать из списка", true) {
    for (int index = CmdSend; index <= CmdRefresh; ++index) {
        Command1.Add(index, CommandButtons[index]);
    }
    Label1.Labels(Text1);

    window.Load = [this] { FormLoad(*this); };
    window.Resize = [this] { FormResize(*this); };
    window.QueryUnload = [this](bool&, ui::CloseReason) { window.RequestUnload(); };
    window.Unload = [this] { FormUnload(*this); };
    window.MouseDown = [this](int button, int shift, float x, float y) {
        AnswerTrayNotification(*this, button, shift, x, y);
    };
    window.TaskbarCreated = [this] { RestoreTrayIcon(*this); };
    window.TaskbarButtonCreated = [this] { OpenTaskbarProgress(*this); };
    window.BringBack = [this] { ShowFromTray(*this); };
    Command1.Click = [this](int index) { CommandClick(*this, index); };
    // Only a press on an item sends the focus on; ticks from the keyboard keep it.
    List1.Click = [this](ui::ClickSource source) {
        Label3.Hide();
        if (source == ui::ClickSource::Mouse) FocusTextIfVisible(*this);
    };
    List1.SetContextMenu(MnuList);
    MnuListCheckAll.Click = [this] { List1.CheckAll(true); };
    MnuListUncheckAll.Click = [this] { List1.CheckAll(false); };
    List1.MenuOpening = [this] { PrepareListMenu(*this); };
    MnuListAdd.Click = [this] { AddComputerByHand(*this); };
    MnuListRemove.Click = [this] { RemoveComputerByHand(*this); };
    Text1.Change = [this] { Label3.Hide(); };
    MnuTrayShow.Click = [this] { ShowFromTray(*this); };
    MnuTrayHide.Click = [this] { HideToTray(*this); };
    MnuTrayExit.Click = [this] { window.RequestUnload(); };
}

void FormLoad(Form1& form) {
    ui::Window& w = form.window;
    platform::SetWindowPos(w.Handle(), platform::HwndTopmost, 0, 0, 0, 0,
                           platform::SwpNoMove | platform::SwpNoSize);
    CentreWindow(w);
    form.state.PositionKey = SettingsKey(u"Position");
    if (RegKeyDisposition(platform::HkeyCurrentUser, form.state.PositionKey) ==
        platform::RegOpenedExistingKey) {
        form.state.PositionFitted =
            LoadPosition(w, form.state.PositionKey, MinimumWidth, MinimumHeight);
    }
    if (w.Width() > ui::ScreenWidth()) {
        w.SetWidth(ui::ScreenWidth());
        w.SetLeft(0);
    }
    if (w.Height() > ui::ScreenHeight()) {
        w.SetHeight(ui::ScreenHeight());
        w.SetTop(0);
    }
    w.SetCaption(ui::AppTitle());
    form.tray.TrayTip = w.Caption();
    TrayAdd(form.tray, w);
    form.state.WindowShown = true;
    RefreshNetwork(form);
    form.state.LocalComputerName = ReadComputerName();
    ShowFromTray(form);
    if (form.state.PositionFitted) form.state.FittedGeometry = CaptureGeometry(w);
}

void CommandClick(Form1& form, int index) {
    // While a send is under way, input that would start more work does nothing.
    if (form.window.Busy() && index != CmdMinimise) return;
    switch (index) {
    case CmdSend:
        SendToSelected(form);
        FocusTextIfVisible(form);
        break;
    case CmdMinimise:
        HideToTray(form);
        break;
    case CmdClear:
        form.Text1.SetText(u"");
        form.Label3.Hide();
        FocusTextIfVisible(form);
        break;
    case CmdRefresh:
        RefreshNetwork(form);
        form.Label3.Hide();
        FocusTextIfVisible(form);
        break;
    default:
        break;
    }
}

void FormUnload(Form1& form) {
    StopSearch(form);
    SavePosition(form.window, form.state.WindowShown, SavedGeometry(form.state),
                 form.state.PositionKey,
                 form.state.PositionFitted ? &form.state.FittedGeometry : nullptr);
    TrayRemove(form.tray);
    CloseTaskbarProgress(form);
}

void FocusTextIfVisible(Form1& form) {
    if (form.Text1.Visible()) form.Text1.SetFocus();
}

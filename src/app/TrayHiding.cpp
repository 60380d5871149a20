// Moving the main window between shown and hidden in the tray, and what the
// tray icon's notifications ask for.
#include "app/Form1.h"

namespace {

void EnterHidden(Form1& form) {
    form.window.Hide();
    form.window.SetShowInTaskbar(false);
    form.MnuTrayShow.SetEnabled(true);
    form.MnuTrayHide.SetEnabled(false);
    form.state.WindowShown = false;
    // Hidden during a long send, the tip says how far it has come at once,
    // not only once the next outcome is in.
    if (form.state.ProgressShown) TrayShowTip(form.tray, form.state.ProgressCaption);
}

}  // namespace

// Without a tray icon nothing could show a hidden window again, so the window
// then stays minimised in the taskbar instead.
void HideToTray(Form1& form) {
    form.window.SetState(ui::WindowState::Minimised);
    if (form.tray.IconShown) EnterHidden(form);
}

void HideMinimised(Form1& form) {
    if (form.tray.IconShown) EnterHidden(form);
}

void ShowFromTray(Form1& form) {
    form.window.SetShowInTaskbar(true);
    form.window.Show();
    form.window.SetState(ui::WindowState::Normal);
    form.MnuTrayShow.SetEnabled(false);
    form.MnuTrayHide.SetEnabled(true);
    form.state.WindowShown = true;
    if (form.state.ProgressShown) TrayShowTip(form.tray, form.tray.TrayTip);   // the window says it
    ArrangeControls(form.window, form.Text1, form.List1, form.Command1);
    FocusTextIfVisible(form);
}

void AnswerTrayNotification(Form1& form, int button, int shift, float x, float y) {
    switch (DecodeTrayNotification(button, shift, x, y)) {
    case TrayAction::Toggle:
        if (form.state.WindowShown) {
            HideToTray(form);
        } else {
            ShowFromTray(form);
        }
        break;
    case TrayAction::PopUpMenu:
        form.window.PopupMenu(form.MnuTray);
        break;
    case TrayAction::Nothing:
        break;
    }
}

// A window hidden in the tray that has lost its icon for good comes back, or
// nothing could show it again.
void RestoreTrayIcon(Form1& form) {
    TrayRestore(form.tray);
    if (!form.tray.IconShown && !form.state.WindowShown) ShowFromTray(form);
}

#include "ui/TrayHiding.h"

#include "app/Form1.h"
#include "ui/Layout.h"

namespace {

void EnterHidden(Form1& form) {
    form.window.Hide();
    form.window.SetShowInTaskbar(false);
    form.MnuTrayShow.SetEnabled(true);
    form.MnuTrayHide.SetEnabled(false);
    form.state.WindowShown = false;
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
    ArrangeControls(form);
    FocusTextIfVisible(form);
}

// Sending the text to the ticked computers, and how far a long send has come.
#include "app/Form1.h"
#include "messaging/SideBySide.h"

namespace {

constexpr char16_t SentCaption[] = u"отправлено";

std::vector<std::u16string> TickedComputers(const ui::CheckList& list) {
    std::vector<std::u16string> names;
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        if (list.Checked(i)) names.push_back(list.Item(i));
    }
    return names;
}

// Where «отправлено» stands, on the taskbar button, and in the tray's tip
// while the window is hidden.
void ShowSendProgress(Form1& form, std::uint32_t send, std::size_t done, std::size_t total) {
    MainWindowState& s = form.state;
    if (send != s.SendNumber) return;   // came after its send was over
    const std::u16string text = ProgressText(done, total);
    form.Label3.SetCaption(text);
    form.Label3.Show();
    const auto window = static_cast<std::uintptr_t>(form.window.Handle());
    platform::SetTaskbarProgressState(s.Taskbar, window, platform::TaskbarProgress::Normal);
    platform::SetTaskbarProgressValue(s.Taskbar, window, done, total);
    if (!s.WindowShown) TrayShowTip(form.tray, text);
    s.ProgressShown = true;
    s.ProgressCaption = text;
}

void EndSendProgress(Form1& form) {
    MainWindowState& s = form.state;
    ++s.SendNumber;
    if (!s.ProgressShown) return;
    s.ProgressShown = false;
    form.Label3.Hide();
    form.Label3.SetCaption(SentCaption);
    platform::SetTaskbarProgressState(s.Taskbar, static_cast<std::uintptr_t>(form.window.Handle()),
                                      platform::TaskbarProgress::None);
    TrayShowTip(form.tray, form.tray.TrayTip);
}

}  // namespace

// The names, the text and the sender are read here, on the window's thread;
// the workers get copies. The outcome lists the failures in list order.
void SendToSelected(Form1& form) {
    form.window.SetPointer(ui::Pointer::Hourglass);
    form.state.FailedComputers.clear();
    const std::uint32_t send = ++form.state.SendNumber;
    const ui::NativeHandle window = form.window.Handle();
    Form1* target = &form;
    const auto tell = [window, target, send](std::size_t done, std::size_t total) {
        ui::PostToWindow(window, [target, send, done, total] {
            ShowSendProgress(*target, send, done, total);
        });
    };
    bool standing = true;
    const SendOutcome outcome = SendToComputers(
        TickedComputers(form.List1), form.state.LocalComputerName, form.Text1.Text(),
        [&form, &standing](const std::vector<platform::ThreadHandle>& threads) {
            standing = form.window.WaitWhileBusy(threads);
        },
        tell);
    if (!standing) return;   // closed meanwhile
    EndSendProgress(form);
    form.state.FailedComputers = outcome.FailedComputers;
    if (outcome.Delivered) form.Label3.Show();
    form.window.SetPointer(ui::Pointer::Default);
    if (!outcome.FailedComputers.empty()) {
        ui::WarningBox(form.window, FailureText(outcome), ui::AppTitle());
    }
}

void OpenTaskbarProgress(Form1& form) {
    platform::CloseTaskbar(form.state.Taskbar);
    form.state.Taskbar = platform::OpenTaskbar();
}

void CloseTaskbarProgress(Form1& form) {
    platform::CloseTaskbar(form.state.Taskbar);
    form.state.Taskbar = 0;
}

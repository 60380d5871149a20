// Sending the text to the ticked computers.
#include "app/Form1.h"
#include "messaging/MessageSending.h"

namespace {

std::vector<std::u16string> TickedComputers(const ui::CheckList& list) {
    std::vector<std::u16string> names;
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        if (list.Checked(i)) names.push_back(list.Item(i));
    }
    return names;
}

}  // namespace

// The names, the text and the sender are read here, on the window's thread;
// the workers get copies. The outcome lists the failures in list order.
void SendToSelected(Form1& form) {
    form.window.SetPointer(ui::Pointer::Hourglass);
    form.state.FailedComputers.clear();
    bool standing = true;
    const SendOutcome outcome = SendToComputers(
        TickedComputers(form.List1), form.state.LocalComputerName, form.Text1.Text(),
        [&form, &standing](const std::vector<platform::ThreadHandle>& threads) {
            standing = form.window.WaitWhileBusy(threads);
        });
    if (!standing) return;   // closed meanwhile
    form.state.FailedComputers = outcome.FailedComputers;
    if (outcome.Delivered) form.Label3.Show();
    form.window.SetPointer(ui::Pointer::Default);
    if (!outcome.FailedComputers.empty()) {
        ui::WarningBox(form.window, FailureText(outcome), ui::AppTitle());
    }
}

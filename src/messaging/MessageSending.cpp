#include "messaging/MessageSending.h"

#include <cstdint>
#include <vector>

#include "app/Form1.h"
#include "messaging/SideBySide.h"
#include "platform/Messenger.h"
#include "platform/Text.h"

namespace {

constexpr std::uint32_t NameBufferSize = 255;
constexpr char16_t LineBreak[] = u"\r\n";

}  // namespace

// The platform says how long the name is; an unreadable name leaves it empty.
void ReadComputerName(Form1& form) {
    std::vector<char> buffer(NameBufferSize, ' ');
    std::uint32_t size = NameBufferSize;
    form.state.LocalComputerName.clear();
    if (platform::GetComputerNameA(buffer.data(), &size) == 0 || size >= NameBufferSize) return;
    form.state.LocalComputerName = platform::FromAnsi(std::string_view(buffer.data(), size));
}

// The names, the text and the sender are read here, on the window's thread;
// the workers get copies. The outcomes are taken in list order.
void SendToSelected(Form1& form) {
    form.window.SetPointer(ui::Pointer::Hourglass);
    form.state.FailedComputers.clear();
    const std::u16string message = form.Text1.Text();
    std::vector<std::u16string> names;
    const int count = form.List1.Count();
    for (int i = 0; i < count; ++i) {
        if (!form.List1.Checked(i)) continue;
        std::u16string name = form.List1.Item(i);
        if (!name.empty() && !message.empty()) names.push_back(std::move(name));
    }
    bool standing = true;
    const std::vector<char> delivered = DeliverSideBySide(
        names, form.state.LocalComputerName, message,
        [&form, &standing](const std::vector<platform::ThreadHandle>& threads) {
            standing = form.window.WaitWhileBusy(threads);
        });
    if (!standing) return;   // closed meanwhile
    for (std::size_t i = 0; i < names.size(); ++i) SendToComputer(form, names[i], delivered[i]);
    form.window.SetPointer(ui::Pointer::Default);
    if (!form.state.FailedComputers.empty()) {
        std::u16string text = u"Не удалось отправить сообщение на компьютеры:";
        text.append(LineBreak).append(form.state.FailedComputers);
        ui::WarningBox(form.window, text, ui::AppTitle());
    }
}

void SendToComputer(Form1& form, const std::u16string& name, bool delivered) {
    if (!delivered) {
        form.state.FailedComputers.append(name).append(LineBreak);
    } else {
        form.Label3.Show();
    }
}

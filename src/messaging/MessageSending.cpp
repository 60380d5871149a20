#include "messaging/MessageSending.h"

#include <cstdint>
#include <vector>

#include "app/Form1.h"
#include "messaging/Delivery.h"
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

void SendToSelected(Form1& form) {
    form.window.SetPointer(ui::Pointer::Hourglass);
    form.state.FailedComputers.clear();
    const int count = form.List1.Count();
    for (int i = 0; i < count; ++i) {
        if (form.List1.Checked(i)) SendToComputer(form, form.List1.Item(i), form.Text1.Text());
    }
    form.window.SetPointer(ui::Pointer::Default);
    if (!form.state.FailedComputers.empty()) {
        ui::WarningBox(form.window,
                       std::u16string(u"Не удалось отправить сообщение на компьютеры:") +
                           LineBreak + form.state.FailedComputers,
                       ui::AppTitle());
    }
}

void SendToComputer(Form1& form, const std::u16string& name, const std::u16string& message) {
    if (name.empty() || message.empty()) return;
    if (!DeliverMessage(name, form.state.LocalComputerName, message)) {
        form.state.FailedComputers += name + LineBreak;
    } else {
        form.Label3.Show();
    }
}

#include "messaging/SendOutcome.h"

#include <cstdint>

#include "platform/Messenger.h"
#include "platform/Text.h"

namespace {

constexpr std::uint32_t NameBufferSize = 255;
constexpr char16_t LineBreak[] = u"\r\n";

}  // namespace

// The platform says how long the name is; an unreadable name leaves it empty.
std::u16string ReadComputerName() {
    std::vector<char> buffer(NameBufferSize, ' ');
    std::uint32_t size = NameBufferSize;
    if (platform::GetComputerNameA(buffer.data(), &size) == 0 || size >= NameBufferSize) return {};
    return platform::FromAnsi(std::string_view(buffer.data(), size));
}

SendOutcome SendToComputers(const std::vector<std::u16string>& names, const std::u16string& from,
                            const std::u16string& text, WaitForWorkers wait, TellProgress tell) {
    std::vector<std::u16string> sent;
    if (!text.empty()) {
        for (const std::u16string& name : names) {
            if (!name.empty()) sent.push_back(name);
        }
    }
    SendProgress progress(sent.size(), tell);
    const std::vector<char> delivered = DeliverSideBySide(
        sent, from, text, wait, [&progress](std::size_t, bool) { progress.Add(); });
    progress.Stop();
    SendOutcome outcome;
    for (std::size_t i = 0; i < sent.size(); ++i) SendToComputer(outcome, sent[i], delivered[i]);
    return outcome;
}

void SendToComputer(SendOutcome& outcome, const std::u16string& name, bool delivered) {
    if (delivered) {
        outcome.Delivered = true;
    } else {
        outcome.FailedComputers.append(name).append(LineBreak);
    }
}

std::u16string FailureText(const SendOutcome& outcome) {
    if (outcome.FailedComputers.empty()) return {};
    std::u16string text = u"Не удалось отправить сообщение на компьютеры:";
    return text.append(LineBreak).append(outcome.FailedComputers);
}

// The outcome of a send, computer by computer, and its two reports.
#include "messaging/SendOutcome.h"

#include "util/Decimal.h"

namespace {

constexpr char16_t LineBreak[] = u"\r\n";

}  // namespace

void SendToComputer(SendOutcome& outcome, const std::u16string& name, bool delivered) {
    ++outcome.Sent;
    if (delivered) {
        ++outcome.Delivered;
    } else {
        outcome.FailedComputers.append(name).append(LineBreak);
    }
}

std::u16string FailureText(const SendOutcome& outcome) {
    if (outcome.FailedComputers.empty()) return {};
    std::u16string text = u"Не удалось отправить сообщение на компьютеры:";
    return text.append(LineBreak).append(outcome.FailedComputers);
}

std::vector<std::u16string> DeliveryReport(const SendOutcome& outcome) {
    if (outcome.Sent == 0) {
        return {u"Не найдено ни одного компьютера: сообщение никому не отправлено."};
    }
    std::vector<std::u16string> lines;
    const std::u16string& failed = outcome.FailedComputers;
    for (std::size_t start = 0, end; (end = failed.find(LineBreak, start)) != failed.npos;
         start = end + 2) {
        lines.push_back(failed.substr(start, end - start));
    }
    std::u16string summary = u"Доставлено: ";
    util::AppendDecimal(summary, outcome.Delivered);
    summary += u" из ";
    util::AppendDecimal(summary, outcome.Sent);
    if (outcome.Delivered < outcome.Sent) {
        summary += u", не доставлено: ";
        util::AppendDecimal(summary, outcome.Sent - outcome.Delivered);
    }
    lines.push_back(summary + u".");
    return lines;
}

// Many deliveries at once, each computer's on a worker, gathered into one outcome.
#include "messaging/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "messaging/Delivery.h"
#include "platform/Messenger.h"
#include "platform/Text.h"

namespace {

constexpr std::uint32_t NameBufferSize = 255;

// What the workers share; it outlives them, as do the caller's names and texts.
struct Batch {
    const std::vector<std::u16string>& names;
    const std::u16string &from, &text;
    DeliveryOutcome each;
    std::atomic<std::size_t> next{0};
    std::vector<char> delivered;   // one per name, each written by one worker

    void Work() {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= names.size()) return;
            const bool sent = DeliverMessage(names[i], from, text);
            delivered[i] = sent ? 1 : 0;
            each(i, sent);
        }
    }
};

}  // namespace

std::vector<char> DeliverSideBySide(const std::vector<std::u16string>& names,
                                    const std::u16string& from, const std::u16string& text,
                                    WaitForWorkers wait, DeliveryOutcome each) {
    Batch batch{names, from, text, each, {0}, std::vector<char>(names.size(), 0)};
    std::vector<platform::ThreadHandle> threads;
    const std::size_t workers = std::min(names.size(), MostDeliveriesAtOnce);
    threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        const platform::ThreadHandle thread = platform::StartThread(
            [&batch] { batch.Work(); }, DeliveryStackReservation);
        if (thread == 0) break;
        threads.push_back(thread);
    }
    if (threads.empty()) {
        batch.Work();
    } else {
        wait(threads);
        for (platform::ThreadHandle thread : threads) platform::ReleaseThread(thread);
    }
    return std::move(batch.delivered);
}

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

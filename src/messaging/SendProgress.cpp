// The progress of a long send: its text, and a pacing thread that tells it.
#include "messaging/SendProgress.h"

#include "util/Decimal.h"

namespace {

// The pacing thread only waits and posts.
constexpr std::size_t PaceStackReservation = 64 * 1024;

}  // namespace

std::u16string ProgressText(std::size_t done, std::size_t total) {
    std::u16string text = u"Отправка: ";
    util::AppendDecimal(text, done);
    text += u" из ";
    util::AppendDecimal(text, total);
    return text;
}

bool ProgressPace::Due(std::uint64_t nowMs, std::size_t done) {
    if (nowMs < start_ + ProgressDelayMs) return false;
    if (shownAny_ && (done == lastDone_ || nowMs < lastMs_ + ProgressIntervalMs)) return false;
    shownAny_ = true;
    lastMs_ = nowMs;
    lastDone_ = done;
    return true;
}

SendProgress::SendProgress(std::size_t total, TellProgress tell)
    : total_(total), tell_(tell), startMs_(platform::SteadyMilliseconds()) {
    stop_ = platform::CreateSignal();
    if (stop_ == 0) return;   // no progress, the send goes on
    thread_ = platform::StartThread([this] { Tell(); }, PaceStackReservation);
}

SendProgress::~SendProgress() { Stop(); }

void SendProgress::Tell() {
    ProgressPace pace(startMs_);
    while (!platform::WaitForSignal(stop_, ProgressIntervalMs)) {
        const std::size_t done = done_.load();
        if (pace.Due(platform::SteadyMilliseconds(), done)) tell_(done, total_);
    }
}

void SendProgress::Stop() {
    if (stop_ == 0) return;
    platform::RaiseSignal(stop_);
    if (thread_ != 0) {
        platform::WaitForThread(thread_);
        platform::ReleaseThread(thread_);
        thread_ = 0;
    }
    platform::ReleaseSignal(stop_);
    stop_ = 0;
}

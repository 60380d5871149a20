// The platform's threads on native threads, with counts for the tests.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "ThreadsDouble.h"

namespace doubles {
namespace {

struct Worker {
    std::thread thread;
    bool ended = false;
};

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

ThreadsSettings& Settings() {
    static ThreadsSettings settings;
    return settings;
}

std::map<platform::ThreadHandle, std::unique_ptr<Worker>>& Workers() {
    static std::map<platform::ThreadHandle, std::unique_ptr<Worker>> workers;
    return workers;
}

}  // namespace

ThreadsSettings Threads() {
    std::lock_guard<std::mutex> lock(Guard());
    return Settings();
}

void SetStartsBeforeFailing(int starts) {
    std::lock_guard<std::mutex> lock(Guard());
    Settings().startsBeforeFailing = starts;
}

bool ThreadEnded(platform::ThreadHandle thread) {
    std::lock_guard<std::mutex> lock(Guard());
    auto found = Workers().find(thread);
    return found == Workers().end() || found->second->ended;
}

void ResetThreads() {
    std::map<platform::ThreadHandle, std::unique_ptr<Worker>> left;
    {
        std::lock_guard<std::mutex> lock(Guard());
        left.swap(Workers());
        Settings() = ThreadsSettings{};
    }
    for (auto& [handle, worker] : left) {
        if (worker->thread.joinable()) worker->thread.join();
    }
    WhileWaiting() = nullptr;
}

SignalCounts& SignalWaits() {
    static SignalCounts counts;
    return counts;
}

std::function<void()>& WhileWaiting() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace doubles

namespace platform {

ThreadHandle StartThread(util::Task work, std::size_t stackReservation) {
    std::lock_guard<std::mutex> lock(doubles::Guard());
    auto& settings = doubles::Settings();
    if (settings.startsBeforeFailing == 0) return 0;
    if (settings.startsBeforeFailing > 0) --settings.startsBeforeFailing;
    static ThreadHandle next = 0x7000;
    const ThreadHandle handle = ++next;
    auto worker = std::make_unique<doubles::Worker>();
    doubles::Worker* self = worker.get();
    ++settings.started;
    settings.stackReservation = stackReservation;
    settings.mostRunning = std::max(settings.mostRunning, ++settings.running);
    worker->thread = std::thread([self, work = std::move(work)]() mutable {
        work.Run();
        std::lock_guard<std::mutex> ended(doubles::Guard());
        self->ended = true;
        --doubles::Settings().running;
    });
    doubles::Workers()[handle] = std::move(worker);
    return handle;
}

void WaitForThread(ThreadHandle thread) {
    std::thread* joining = nullptr;
    {
        std::lock_guard<std::mutex> lock(doubles::Guard());
        auto found = doubles::Workers().find(thread);
        if (found != doubles::Workers().end()) joining = &found->second->thread;
    }
    if (joining != nullptr && joining->joinable()) joining->join();
}

void ReleaseThread(ThreadHandle thread) {
    WaitForThread(thread);
    std::lock_guard<std::mutex> lock(doubles::Guard());
    if (doubles::Workers().erase(thread) != 0) ++doubles::Settings().released;
}

namespace {

struct Signal {
    std::mutex guard;
    std::condition_variable raised;
    bool up = false;
    bool fallsOnWaking = false;
};

Signal& SignalOf(SignalHandle signal) { return *reinterpret_cast<Signal*>(signal); }

}  // namespace

SignalHandle CreateSignal(bool fallsOnWaking) {
    auto* signal = new Signal;
    signal->fallsOnWaking = fallsOnWaking;
    ++doubles::SignalWaits().created;
    return reinterpret_cast<SignalHandle>(signal);
}

void RaiseSignal(SignalHandle signal) {
    Signal& s = SignalOf(signal);
    std::lock_guard<std::mutex> lock(s.guard);
    s.up = true;
    s.raised.notify_all();
}

bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds) {
    Signal& s = SignalOf(signal);
    ++doubles::SignalWaits().waits;
    std::unique_lock<std::mutex> lock(s.guard);
    const bool up =
        s.raised.wait_for(lock, std::chrono::milliseconds(milliseconds), [&s] { return s.up; });
    if (up && s.fallsOnWaking) s.up = false;
    return up;
}

void ReleaseSignal(SignalHandle signal) { delete &SignalOf(signal); }

std::uint64_t SteadyMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform

// How far a send has come, for the window: «Отправка: k из n» where
// «отправлено» stands, while a send takes longer than a moment.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Threads.h"
#include "util/Callable.h"

// A send over sooner than this shows no progress at all.
constexpr std::uint64_t ProgressDelayMs = 500;
// The window is told at most this often: as often as the eye can follow.
constexpr std::uint64_t ProgressIntervalMs = 100;

// «Отправка: k из n».
std::u16string ProgressText(std::size_t done, std::size_t total);

// When a count is due for the window: not before ProgressDelayMs from the
// start, then at most once every ProgressIntervalMs, and only when the count
// has changed since it was last shown. For one thread.
class ProgressPace {
public:
    explicit ProgressPace(std::uint64_t startMs) : start_(startMs) {}
    // Whether done is to be shown at nowMs; when it is, it counts as shown.
    bool Due(std::uint64_t nowMs, std::size_t done);

private:
    std::uint64_t start_;
    std::uint64_t lastMs_ = 0;
    std::size_t lastDone_ = 0;
    bool shownAny_ = false;
};

// Hands a task to the window's thread, from any thread; false when the window
// takes no more (ui::PostToWindow bound to the window).
using PostToWindowThread = std::function<bool(util::Task task)>;
// On the window's thread: done of total outcomes are in.
using ShowProgress = std::function<void(std::size_t done, std::size_t total)>;

// The progress of one send. Made on the window's thread as the send starts, fed
// by the workers with each outcome; a thread of its own tells the window the
// count, paced as above. Finish (or the end of the object) on the window's
// thread once the send is over.
class SendProgress {
public:
    SendProgress(std::size_t total, PostToWindowThread post, ShowProgress show);
    ~SendProgress();
    SendProgress(const SendProgress&) = delete;
    SendProgress& operator=(const SendProgress&) = delete;

    // From any thread: one more outcome is in.
    void Add() { done_.fetch_add(1); }

    // On the window's thread: no count is shown from now on, not even one
    // already on its way. True when a count was shown, so the window brings
    // back its usual indicator.
    bool Finish();

private:
    // What the posted counts and the window share; only the window's thread
    // touches it.
    struct Shown {
        bool over = false;
        bool any = false;
    };

    void Tell();   // the pacing thread

    const std::size_t total_;
    PostToWindowThread post_;
    ShowProgress show_;
    std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
    std::atomic<std::size_t> done_{0};
    const std::uint64_t startMs_;
    platform::SignalHandle stop_ = 0;
    platform::ThreadHandle thread_ = 0;
};

// How far a send has come, for the window: «Отправка: k из n» where
// «отправлено» stands, while a send takes longer than a moment.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// Told on the pacing thread: done of total outcomes are in. It hands the count
// to the window's thread, which must drop counts that arrive after the send.
using TellProgress = util::FunctionRef<void(std::size_t done, std::size_t total)>;

// The progress of one send. Made as the send starts, fed by the workers with
// each outcome; a thread of its own tells the count, paced as above, until
// Stop (or the end of the object), which returns once nothing more is told.
class SendProgress {
public:
    SendProgress(std::size_t total, TellProgress tell);
    ~SendProgress();
    SendProgress(const SendProgress&) = delete;
    SendProgress& operator=(const SendProgress&) = delete;

    // From any thread: one more outcome is in.
    void Add() { done_.fetch_add(1); }
    void Stop();

private:
    void Tell();   // the pacing thread

    const std::size_t total_;
    TellProgress tell_;
    std::atomic<std::size_t> done_{0};
    const std::uint64_t startMs_;
    platform::SignalHandle stop_ = 0;
    platform::ThreadHandle thread_ = 0;
};

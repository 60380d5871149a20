// Worker threads for the unit tests: real native threads behind the
// platform's thread functions, safe to use from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "platform/Threads.h"

namespace doubles {

struct ThreadsSettings {
    int startsBeforeFailing = -1;   // StartThread fails after this many; -1 never
    int started = 0;
    int running = 0;
    int mostRunning = 0;            // threads running at once, at most
    int released = 0;
    std::size_t stackReservation = 0;   // what the last started thread reserved
};
// A copy, taken under the double's lock.
ThreadsSettings Threads();
void SetStartsBeforeFailing(int starts);
bool ThreadEnded(platform::ThreadHandle thread);
void ResetThreads();

// Signals made and waits on them, counted from any thread.
struct SignalCounts {
    std::atomic<int> created{0};
    std::atomic<int> waits{0};
};
SignalCounts& SignalWaits();

// Called again and again on the window's thread while the toolkit waits, so a
// test can raise events and release held calls meanwhile.
std::function<void()>& WhileWaiting();

}  // namespace doubles

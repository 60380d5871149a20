// Worker threads (kernel32). Only the window's thread touches the window;
// workers get copies of what they need.
#pragma once

#include <cstdint>
#include <utility>

namespace platform {

// A waitable native handle of a thread; 0 for none.
using ThreadHandle = std::uintptr_t;

// Runs main(context) on a new thread. 0 when no thread could be started.
ThreadHandle StartThread(void (*main)(void* context), void* context);

// Runs a callable that StartThread or StartWorker moved to the heap, then frees it.
template <class Work>
void RunOwned(void* work) {
    (*static_cast<Work*>(work))();
    delete static_cast<Work*>(work);
}

// Runs a copy of work on a new thread. 0 when no thread could be started.
template <class Work>
ThreadHandle StartThread(Work work) {
    Work* owned = new Work(std::move(work));
    const ThreadHandle thread = StartThread(&RunOwned<Work>, owned);
    if (thread == 0) delete owned;
    return thread;
}
// Blocks until the thread has ended.
void WaitForThread(ThreadHandle thread);
// Gives the handle back; the thread has ended.
void ReleaseThread(ThreadHandle thread);

}  // namespace platform

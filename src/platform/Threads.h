// Worker threads (kernel32). Only the window's thread touches the window;
// workers get copies of what they need.
#pragma once

#include <cstdint>

#include "util/Callable.h"

namespace platform {

// A waitable native handle of a thread; 0 for none.
using ThreadHandle = std::uintptr_t;

// Runs work on a new thread. 0 when no thread could be started; work is then
// freed unrun.
ThreadHandle StartThread(util::Task work);
// Blocks until the thread has ended.
void WaitForThread(ThreadHandle thread);
// Gives the handle back; the thread has ended.
void ReleaseThread(ThreadHandle thread);

}  // namespace platform

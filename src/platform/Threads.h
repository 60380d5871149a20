// Worker threads (kernel32). Only the window's thread touches the window;
// workers get copies of what they need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/Callable.h"

namespace platform {

// A waitable native handle of a thread; 0 for none.
using ThreadHandle = std::uintptr_t;

// What a thread reserves for its stack unless told otherwise: room for the
// discovery requests' HTTP and XML calls.
constexpr std::size_t DefaultStackReservation = 256 * 1024;

// Runs work on a new thread whose stack reserves stackReservation bytes of
// address space (committed only as it is used). 0 when no thread could be
// started; work is then freed unrun.
ThreadHandle StartThread(util::Task work,
                         std::size_t stackReservation = DefaultStackReservation);
// Blocks until the thread has ended.
void WaitForThread(ThreadHandle thread);
// Gives the handle back; the thread has ended.
void ReleaseThread(ThreadHandle thread);

// A flag one thread raises and another waits for, with a time limit.
using SignalHandle = std::uintptr_t;

// An unraised signal; 0 when none could be made. One that falls on waking
// wakes one waiter and is unraised again, so it can hand a turn over.
SignalHandle CreateSignal(bool fallsOnWaking = false);
void RaiseSignal(SignalHandle signal);
// Whether the signal is raised, waiting at most milliseconds for it.
bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds);
void ReleaseSignal(SignalHandle signal);

// Milliseconds since some fixed moment; never goes back.
std::uint64_t SteadyMilliseconds();

}  // namespace platform

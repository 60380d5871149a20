// Worker threads and signals on Windows.
#include <windows.h>

#include "platform/Threads.h"

namespace platform {

namespace {

DWORD WINAPI Run(void* parameter) {
    auto* work = static_cast<util::Task*>(parameter);
    work->Run();
    delete work;
    return 0;
}

}  // namespace

ThreadHandle StartThread(util::Task work, std::size_t stackReservation) {
    auto* started = new util::Task(std::move(work));
    // Senders and discovery requests run many at once: a small reservation
    // each keeps the address space free.
    HANDLE thread = CreateThread(nullptr, stackReservation, Run, started,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) delete started;
    return reinterpret_cast<ThreadHandle>(thread);
}

void WaitForThread(ThreadHandle thread) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
}

void ReleaseThread(ThreadHandle thread) { CloseHandle(reinterpret_cast<HANDLE>(thread)); }

SignalHandle CreateSignal(bool fallsOnWaking) {
    return reinterpret_cast<SignalHandle>(
        CreateEventW(nullptr, fallsOnWaking ? FALSE : TRUE, FALSE, nullptr));
}

void RaiseSignal(SignalHandle signal) { SetEvent(reinterpret_cast<HANDLE>(signal)); }

bool WaitForSignal(SignalHandle signal, std::uint32_t milliseconds) {
    return WaitForSingleObject(reinterpret_cast<HANDLE>(signal), milliseconds) == WAIT_OBJECT_0;
}

void ReleaseSignal(SignalHandle signal) { CloseHandle(reinterpret_cast<HANDLE>(signal)); }

std::uint64_t SteadyMilliseconds() { return GetTickCount64(); }

}  // namespace platform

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

ThreadHandle StartThread(util::Task work) {
    auto* started = new util::Task(std::move(work));
    // Senders and discovery requests run many at once: a small stack each keeps
    // the address space free.
    HANDLE thread = CreateThread(nullptr, 256 * 1024, Run, started,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) delete started;
    return reinterpret_cast<ThreadHandle>(thread);
}

void WaitForThread(ThreadHandle thread) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
}

void ReleaseThread(ThreadHandle thread) { CloseHandle(reinterpret_cast<HANDLE>(thread)); }

}  // namespace platform

#include <windows.h>

#include "platform/Threads.h"

namespace platform {

namespace {

struct Start {
    void (*main)(void* context);
    void* context;
};

DWORD WINAPI Run(void* parameter) {
    const Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    start.main(start.context);
    return 0;
}

}  // namespace

ThreadHandle StartThread(void (*main)(void* context), void* context) {
    Start* start = new Start{main, context};
    // Senders and discovery requests run many at once: a small stack each keeps
    // the address space free.
    HANDLE thread =
        CreateThread(nullptr, 256 * 1024, Run, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) delete start;
    return reinterpret_cast<ThreadHandle>(thread);
}

void WaitForThread(ThreadHandle thread) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
}

void ReleaseThread(ThreadHandle thread) { CloseHandle(reinterpret_cast<HANDLE>(thread)); }

}  // namespace platform

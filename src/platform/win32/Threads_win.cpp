#include <windows.h>

#include "platform/Threads.h"

namespace platform {

namespace {

DWORD WINAPI Run(void* parameter) {
    auto* work = static_cast<std::function<void()>*>(parameter);
    (*work)();
    delete work;
    return 0;
}

}  // namespace

ThreadHandle StartThread(std::function<void()> work) {
    auto* owned = new std::function<void()>(std::move(work));
    HANDLE thread = CreateThread(nullptr, 0, Run, owned, 0, nullptr);
    if (thread == nullptr) delete owned;
    return reinterpret_cast<ThreadHandle>(thread);
}

void WaitForThread(ThreadHandle thread) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
}

void ReleaseThread(ThreadHandle thread) { CloseHandle(reinterpret_cast<HANDLE>(thread)); }

}  // namespace platform

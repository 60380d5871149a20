// The taskbar button's progress through the shell's taskbar list. COM is
// loaded at the first use, from the system folder.
#include <ole2.h>
#include <shobjidl.h>

#include "platform/Taskbar.h"
#include "platform/win32/LateDll_win.h"

namespace platform {

namespace {

struct Ole {
    decltype(&::CoInitializeEx) initialize;
    decltype(&::CoUninitialize) uninitialize;
    decltype(&::CoCreateInstance) createInstance;
};

const Ole* OleFunctions() {
    static const char* const names[] = {"CoInitializeEx", "CoUninitialize", "CoCreateInstance"};
    return win32::LateFunctions<Ole>(L"ole32.dll", names);
}

// The shell's taskbar list class.
constexpr CLSID TaskbarListClass = {
    0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};

struct Taskbar {
    ITaskbarList3* list;
    bool uninitialize;   // this opening initialised COM on the thread
};

Taskbar* Of(TaskbarHandle taskbar) { return reinterpret_cast<Taskbar*>(taskbar); }

}  // namespace

TaskbarHandle OpenTaskbar() {
    const Ole* ole = OleFunctions();
    if (ole == nullptr) return 0;
    const HRESULT initialised = ole->initialize(nullptr, COINIT_APARTMENTTHREADED);
    // Another part of the program may have entered another apartment: COM
    // still serves the thread then, it is just not ours to leave.
    if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) return 0;
    const bool uninitialize = SUCCEEDED(initialised);
    ITaskbarList3* list = nullptr;
    if (FAILED(ole->createInstance(TaskbarListClass, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(ITaskbarList3), reinterpret_cast<void**>(&list))) ||
        list == nullptr || FAILED(list->HrInit())) {
        if (list != nullptr) list->Release();
        if (uninitialize) ole->uninitialize();
        return 0;
    }
    return reinterpret_cast<TaskbarHandle>(new Taskbar{list, uninitialize});
}

int SetTaskbarProgressState(TaskbarHandle taskbar, std::uintptr_t window, TaskbarProgress state) {
    if (taskbar == 0) return 0;
    return SUCCEEDED(Of(taskbar)->list->SetProgressState(reinterpret_cast<HWND>(window),
                                                         static_cast<TBPFLAG>(state)))
               ? 1
               : 0;
}

int SetTaskbarProgressValue(TaskbarHandle taskbar, std::uintptr_t window, std::uint64_t done,
                            std::uint64_t total) {
    if (taskbar == 0) return 0;
    return SUCCEEDED(Of(taskbar)->list->SetProgressValue(reinterpret_cast<HWND>(window), done,
                                                         total))
               ? 1
               : 0;
}

void CloseTaskbar(TaskbarHandle taskbar) {
    if (taskbar == 0) return;
    Taskbar* opened = Of(taskbar);
    opened->list->Release();
    if (opened->uninitialize) OleFunctions()->uninitialize();
    delete opened;
}

}  // namespace platform

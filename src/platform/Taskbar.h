// The window's taskbar button showing how far a long piece of work has come
// (the shell's taskbar list, ITaskbarList3, on Windows 7 and later).
#pragma once

#include <cstdint>

namespace platform {

// The taskbar list object of the window's thread; 0 for none.
using TaskbarHandle = std::uintptr_t;

// How the button shows progress.
enum class TaskbarProgress : std::uint32_t {
    None = 0,            // no progress: the usual button
    Indeterminate = 1,
    Normal = 2,
    Error = 4,
    Paused = 8,
};

// On the window's thread, once the button exists (ui::Window::TaskbarButtonCreated): the taskbar list, or 0 where
// the system has none (before Windows 7, or no COM).
TaskbarHandle OpenTaskbar();
// Both non-zero when the shell took the request.
int SetTaskbarProgressState(TaskbarHandle taskbar, std::uintptr_t window, TaskbarProgress state);
int SetTaskbarProgressValue(TaskbarHandle taskbar, std::uintptr_t window, std::uint64_t done,
                            std::uint64_t total);
// Gives the taskbar list back, on the thread that opened it.
void CloseTaskbar(TaskbarHandle taskbar);

}  // namespace platform

// The window manager on Windows (SetWindowPos).
#include <windows.h>

#include "platform/WindowManager.h"

namespace platform {

int SetWindowPos(std::uintptr_t window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags) {
    return ::SetWindowPos(reinterpret_cast<HWND>(window), reinterpret_cast<HWND>(insertAfter), x,
                          y, cx, cy, flags);
}

}  // namespace platform

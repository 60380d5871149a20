// The window manager (user32).
#pragma once

#include <cstdint>

namespace platform {

constexpr std::intptr_t HwndTopmost = -1;
constexpr unsigned SwpNoSize = 0x0001;
constexpr unsigned SwpNoMove = 0x0002;

// SetWindowPos; the result is the platform's (non-zero on success).
int SetWindowPos(std::uintptr_t window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags);

}  // namespace platform

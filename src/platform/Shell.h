// The shell's notification area (shell32).
#pragma once

#include <cstdint>

namespace platform {

// NOTIFYICONDATAA, first edition: 88 bytes with 32-bit handles.
struct NotifyIconDataA {
    std::uint32_t cbSize;
    std::uint32_t hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    std::uint32_t hIcon;
    char szTip[64];
};
static_assert(sizeof(NotifyIconDataA) == 88, "first-edition NOTIFYICONDATAA");

constexpr std::uint32_t NimAdd = 0;
constexpr std::uint32_t NimModify = 1;
constexpr std::uint32_t NimDelete = 2;
constexpr std::uint32_t NifMessage = 1;
constexpr std::uint32_t NifIcon = 2;
constexpr std::uint32_t NifTip = 4;

// Shell_NotifyIconA; non-zero when the shell took the request.
int Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data);

}  // namespace platform

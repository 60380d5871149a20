// The shell's notification area (shell32).
#pragma once

#include <cstdint>

namespace platform {

// NOTIFYICONDATAW, first edition: 152 bytes with 32-bit handles.
struct NotifyIconDataW {
    std::uint32_t cbSize;
    std::uint32_t hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    std::uint32_t hIcon;
    char16_t szTip[64];
};
static_assert(sizeof(NotifyIconDataW) == 152, "first-edition NOTIFYICONDATAW");

constexpr std::uint32_t NimAdd = 0;
constexpr std::uint32_t NimModify = 1;
constexpr std::uint32_t NimDelete = 2;
constexpr std::uint32_t NifMessage = 1;
constexpr std::uint32_t NifIcon = 2;
constexpr std::uint32_t NifTip = 4;

// Shell_NotifyIconW; non-zero when the shell took the request.
int Shell_NotifyIconW(std::uint32_t message, NotifyIconDataW& data);

}  // namespace platform

// The notification area on Windows (Shell_NotifyIconA).
#include <windows.h>
#include <shellapi.h>

#include "platform/Shell.h"

namespace platform {

static_assert(NOTIFYICONDATAW_V1_SIZE == sizeof(NotifyIconDataW), "first-edition layout");

int Shell_NotifyIconW(std::uint32_t message, NotifyIconDataW& data) {
    return ::Shell_NotifyIconW(message, reinterpret_cast<NOTIFYICONDATAW*>(&data));
}

}  // namespace platform

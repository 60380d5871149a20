// The notification area on Windows (Shell_NotifyIconA).
#include <windows.h>
#include <shellapi.h>

#include "platform/Shell.h"

namespace platform {

static_assert(NOTIFYICONDATAA_V1_SIZE == sizeof(NotifyIconDataA), "first-edition layout");

int Shell_NotifyIconA(std::uint32_t message, NotifyIconDataA& data) {
    return ::Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(&data));
}

}  // namespace platform

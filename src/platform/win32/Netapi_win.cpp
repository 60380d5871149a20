// The netapi32 function table, loaded at the first call.
#include "platform/win32/Netapi_win.h"

#include "platform/win32/LateDll_win.h"

namespace platform::win32 {

const Netapi* NetapiFunctions() {
    static const char* const names[] = {"NetMessageBufferSend", "DsGetDcNameW",
                                        "NetApiBufferFree"};
    return LateFunctions<Netapi>(L"netapi32.dll", names);
}

}  // namespace platform::win32

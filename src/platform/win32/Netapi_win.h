// The few netapi32 functions the program calls. The DLL loads at the first
// call, after the window is on screen; a table of three addresses costs less
// than the delay-load helper would.
#pragma once

#include <windows.h>
#include <dsgetdc.h>
#include <lm.h>

namespace platform::win32 {

struct Netapi {
    decltype(&::NetMessageBufferSend) messageBufferSend;
    decltype(&::DsGetDcNameW) getDcName;
    decltype(&::NetApiBufferFree) bufferFree;
};

// The functions, or null when the DLL or one of them is missing; loaded once,
// from any thread, and kept.
const Netapi* NetapiFunctions();

}  // namespace platform::win32

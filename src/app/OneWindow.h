// One window per user session: a start without arguments while another start
// of the same exe name in the session has the window brings that window back
// and ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/RunningWindow.h"

// How long a later start waits for the first one's window to appear.
constexpr std::uint32_t BringBackWaitMs = 10000;

// The name of the session's record for the exe's base name, whose case does
// not matter (the settings key does not tell cases apart either).
std::u16string OneWindowName(const std::u16string& exeBaseName);

// Whether this start opens the window. True with claim set: the window
// publishes itself in it (platform::PublishWindow) once it exists and
// releases it at the end; true with claim 0: no claim could be made, and the
// window opens regardless, also when the holder has no window in time or its
// record is not to be believed. False: another start had the window and was
// asked to bring it back; this start ends.
bool OpenOneWindow(const std::u16string& exeBaseName, platform::WindowClaim& claim);

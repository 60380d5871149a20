// The session's one-window records in memory, for the unit tests: names that
// another process holds, with what its window does when asked to come back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/RunningWindow.h"

namespace doubles {

enum class Holder {
    Showing,     // has published its window: asked, it comes back
    Starting,    // never publishes a window in time
    Ending,      // is closing: asked, it is gone and frees the name
};

struct RunningWindowSettings {
    std::map<std::u16string, Holder> heldElsewhere;   // by name
    bool claimsFail = false;

    std::vector<std::u16string> claimed;              // every name asked for, in order
    std::map<std::u16string, std::uintptr_t> mine;    // claims of this process, its window
    std::vector<std::u16string> broughtBack;          // names whose window was asked
    std::vector<std::uint32_t> waits;                 // timeoutMs of each bring-back
    int claimsOpen = 0;                               // claims not released
};
RunningWindowSettings& RunningWindow();
void ResetRunningWindow();

}  // namespace doubles

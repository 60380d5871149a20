// One-window records in memory: a claim is a handle from 1 to the name it
// was made for.
#include "RunningWindowDouble.h"

namespace doubles {
namespace {

struct OpenClaim {
    std::u16string name;
    bool mine;
};

std::map<platform::WindowClaim, OpenClaim>& Claims() {
    static std::map<platform::WindowClaim, OpenClaim> claims;
    return claims;
}

}  // namespace

RunningWindowSettings& RunningWindow() {
    static RunningWindowSettings settings;
    return settings;
}

void ResetRunningWindow() {
    RunningWindow() = RunningWindowSettings{};
    Claims().clear();
}

}  // namespace doubles

namespace platform {

using doubles::RunningWindow;

Claim ClaimWindow(const std::u16string& name, WindowClaim& claim) {
    auto& settings = RunningWindow();
    settings.claimed.push_back(name);
    claim = 0;
    if (settings.claimsFail) return Claim::Failed;
    bool mine = settings.heldElsewhere.count(name) == 0;
    for (const auto& open : doubles::Claims()) {
        if (open.second.name == name && open.second.mine) mine = false;
    }
    static WindowClaim next = 0;
    claim = ++next;
    doubles::Claims()[claim] = {name, mine};
    ++settings.claimsOpen;
    if (mine) settings.mine[name] = 0;
    return mine ? Claim::Mine : Claim::HeldElsewhere;
}

void PublishWindow(WindowClaim claim, std::uintptr_t window) {
    auto open = doubles::Claims().find(claim);
    if (open != doubles::Claims().end() && open->second.mine) {
        RunningWindow().mine[open->second.name] = window;
    }
}

BringBack BringBackWindow(WindowClaim claim, std::uint32_t timeoutMs) {
    auto& settings = RunningWindow();
    settings.waits.push_back(timeoutMs);
    auto open = doubles::Claims().find(claim);
    if (open == doubles::Claims().end() || open->second.mine) return BringBack::Gone;
    auto holder = settings.heldElsewhere.find(open->second.name);
    if (holder == settings.heldElsewhere.end()) return BringBack::Gone;
    switch (holder->second) {
    case doubles::Holder::Showing:
        settings.broughtBack.push_back(open->second.name);
        return BringBack::Asked;
    case doubles::Holder::Starting:
        return BringBack::NoWindow;
    case doubles::Holder::Ending:
        settings.heldElsewhere.erase(holder);
        return BringBack::Gone;
    }
    return BringBack::Gone;
}

void ReleaseWindowClaim(WindowClaim claim) {
    auto open = doubles::Claims().find(claim);
    if (open == doubles::Claims().end()) return;
    if (open->second.mine) RunningWindow().mine.erase(open->second.name);
    doubles::Claims().erase(open);
    --RunningWindow().claimsOpen;
}

std::uint32_t BringBackMessage() { return 0xC123; }

}  // namespace platform

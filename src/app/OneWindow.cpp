// One window per user session: claiming it, or bringing back the window that has it.
#include "app/OneWindow.h"

#include "network/ComputerNames.h"

std::u16string OneWindowName(const std::u16string& exeBaseName) {
    return u"Pellwyn.Window." + FoldName(exeBaseName);
}

bool OpenOneWindow(const std::u16string& exeBaseName, platform::WindowClaim& claim) {
    const std::u16string name = OneWindowName(exeBaseName);
    // A holder that is just ending frees the name; the next claim is ours.
    constexpr int Attempts = 3;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        switch (platform::ClaimWindow(name, claim)) {
        case platform::Claim::Mine:
            return true;
        case platform::Claim::Failed:
            claim = 0;
            return true;
        case platform::Claim::HeldElsewhere:
            break;
        }
        const platform::BringBack answer = platform::BringBackWindow(claim, BringBackWaitMs);
        platform::ReleaseWindowClaim(claim);
        claim = 0;
        if (answer == platform::BringBack::Asked) return false;
        // A holder with no window to bring back, or one not to be believed:
        // a window of this start's own rather than none.
        if (answer == platform::BringBack::NoWindow) return true;
    }
    return true;
}

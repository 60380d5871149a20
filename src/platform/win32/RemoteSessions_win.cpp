// A message box on another computer's sessions through wtsapi32, loaded at
// the first use.
#include <windows.h>
#include <wtsapi32.h>

#include "platform/RemoteSessions.h"
#include "platform/win32/LateDll_win.h"

namespace platform {

static_assert(sizeof(SessionInfo) == sizeof(WTS_SESSION_INFOW), "WTS_SESSION_INFOW");
static_assert(WtsActive == WTSActive, "WTSActive");

namespace {

// The platform's declarations take non-const pointers; they only read them.
LPWSTR Wide(const char16_t* text) {
    return reinterpret_cast<LPWSTR>(const_cast<char16_t*>(text));
}

HANDLE Native(ServerHandle server) { return reinterpret_cast<HANDLE>(server); }

struct Wts {
    decltype(&::WTSOpenServerW) openServer;
    decltype(&::WTSCloseServer) closeServer;
    decltype(&::WTSEnumerateSessionsW) enumerateSessions;
    decltype(&::WTSSendMessageW) sendMessage;
    decltype(&::WTSFreeMemory) freeMemory;
};

const Wts* WtsFunctions() {
    static const char* const names[] = {"WTSOpenServerW", "WTSCloseServer",
                                        "WTSEnumerateSessionsW", "WTSSendMessageW",
                                        "WTSFreeMemory"};
    return win32::LateFunctions<Wts>(L"wtsapi32.dll", names);
}

}  // namespace

ServerHandle WTSOpenServerW(const char16_t* serverName) {
    const Wts* wts = WtsFunctions();
    if (wts == nullptr) return 0;
    return reinterpret_cast<ServerHandle>(wts->openServer(Wide(serverName)));
}

void WTSCloseServer(ServerHandle server) {
    if (const Wts* wts = WtsFunctions()) wts->closeServer(Native(server));
}

int WTSEnumerateSessionsW(ServerHandle server, std::uint32_t reserved, std::uint32_t version,
                          SessionInfo** sessions, std::uint32_t* count) {
    PWTS_SESSION_INFOW list = nullptr;
    DWORD n = 0;
    const Wts* wts = WtsFunctions();
    const BOOL result = wts != nullptr &&
                        wts->enumerateSessions(Native(server), reserved, version, &list, &n);
    *sessions = reinterpret_cast<SessionInfo*>(list);
    *count = n;
    return result;
}

int WTSSendMessageW(ServerHandle server, std::uint32_t sessionId, const char16_t* title,
                    std::uint32_t titleLength, const char16_t* message,
                    std::uint32_t messageLength, std::uint32_t style, std::uint32_t timeout,
                    std::uint32_t* response, int wait) {
    DWORD answer = 0;
    const Wts* wts = WtsFunctions();
    const BOOL result = wts != nullptr &&
                        wts->sendMessage(Native(server), sessionId, Wide(title), titleLength,
                                         Wide(message), messageLength, style, timeout, &answer,
                                         wait ? TRUE : FALSE);
    *response = answer;
    return result;
}

void WTSFreeMemory(void* memory) {
    if (const Wts* wts = WtsFunctions()) wts->freeMemory(memory);
}

}  // namespace platform

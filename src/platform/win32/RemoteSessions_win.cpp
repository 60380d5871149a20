#include <windows.h>
#include <wtsapi32.h>

#include "platform/RemoteSessions.h"

namespace platform {

static_assert(sizeof(SessionInfo) == sizeof(WTS_SESSION_INFOW), "WTS_SESSION_INFOW");
static_assert(WtsActive == WTSActive, "WTSActive");

namespace {

// The platform's declarations take non-const pointers; they only read them.
LPWSTR Wide(const char16_t* text) {
    return reinterpret_cast<LPWSTR>(const_cast<char16_t*>(text));
}

HANDLE Native(ServerHandle server) { return reinterpret_cast<HANDLE>(server); }

}  // namespace

ServerHandle WTSOpenServerW(const char16_t* serverName) {
    return reinterpret_cast<ServerHandle>(::WTSOpenServerW(Wide(serverName)));
}

void WTSCloseServer(ServerHandle server) { ::WTSCloseServer(Native(server)); }

int WTSEnumerateSessionsW(ServerHandle server, std::uint32_t reserved, std::uint32_t version,
                          SessionInfo** sessions, std::uint32_t* count) {
    PWTS_SESSION_INFOW list = nullptr;
    DWORD n = 0;
    const BOOL result = ::WTSEnumerateSessionsW(Native(server), reserved, version, &list, &n);
    *sessions = reinterpret_cast<SessionInfo*>(list);
    *count = n;
    return result;
}

int WTSSendMessageW(ServerHandle server, std::uint32_t sessionId, const char16_t* title,
                    std::uint32_t titleLength, const char16_t* message,
                    std::uint32_t messageLength, std::uint32_t style, std::uint32_t timeout,
                    std::uint32_t* response, int wait) {
    DWORD answer = 0;
    const BOOL result = ::WTSSendMessageW(Native(server), sessionId, Wide(title), titleLength,
                                          Wide(message), messageLength, style, timeout, &answer,
                                          wait ? TRUE : FALSE);
    *response = answer;
    return result;
}

void WTSFreeMemory(void* memory) { ::WTSFreeMemory(memory); }

}  // namespace platform

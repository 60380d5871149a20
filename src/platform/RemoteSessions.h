// The Remote Desktop Services message API (wtsapi32): a message box on the
// sessions of another computer.
#pragma once

#include <cstdint>

namespace platform {

using ServerHandle = std::uintptr_t;

// WTS_SESSION_INFOW as the platform lays it out.
struct SessionInfo {
    std::uint32_t SessionId;
    const char16_t* pWinStationName;
    std::int32_t State;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SessionInfo) == 12, "WTS_SESSION_INFOW on 32-bit Windows");
#endif

constexpr std::int32_t WtsActive = 0;
constexpr std::uint32_t MbOk = 0x0;
constexpr std::uint32_t MbIconInformation = 0x40;

// 0 when the server cannot be opened. 0 is also the platform's name for this
// computer's own server, so a failed open must never be passed on.
ServerHandle WTSOpenServerW(const char16_t* serverName);
void WTSCloseServer(ServerHandle server);
// Non-zero on success; the list is the platform's, freed with WTSFreeMemory.
int WTSEnumerateSessionsW(ServerHandle server, std::uint32_t reserved, std::uint32_t version,
                          SessionInfo** sessions, std::uint32_t* count);
// Lengths in bytes without the terminator. Non-zero when the session took the
// message; with wait 0 the response is the platform's IDASYNC.
int WTSSendMessageW(ServerHandle server, std::uint32_t sessionId, const char16_t* title,
                    std::uint32_t titleLength, const char16_t* message,
                    std::uint32_t messageLength, std::uint32_t style, std::uint32_t timeout,
                    std::uint32_t* response, int wait);
void WTSFreeMemory(void* memory);

}  // namespace platform

// The remote-sessions API (wtsapi32) in memory, for the unit tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace doubles {

struct Session {
    std::uint32_t id;
    std::int32_t state;
    bool refuses = false;           // WTSSendMessageW fails for it
};

struct SessionServer {
    bool opens = true;
    bool enumerates = true;
    std::vector<Session> sessions;
};

struct SessionMessage {
    std::u16string server;
    std::uint32_t session;
    std::u16string title, text;     // as many units as the byte lengths said
    std::uint32_t titleLength, textLength, style, timeout;
    int wait;
    bool accepted;
};

struct SessionsSettings {
    std::map<std::u16string, SessionServer> servers;   // any other name does not open
    std::vector<std::u16string> opens;                  // names asked for, in order
    std::vector<SessionMessage> messages;
    int openNow = 0;                // servers opened and not closed
    int listsNow = 0;               // session lists handed out and not freed
    int localServerCalls = 0;       // calls that named this computer's own server (0)
    int unknownHandles = 0;         // closes and frees of what was never handed out
};
SessionsSettings& Sessions();
void ResetSessions();

}  // namespace doubles

// The remote-sessions API in memory: servers by name, their sessions, and
// every message with its exact lengths.
#include <mutex>

#include "SessionsDouble.h"
#include "platform/RemoteSessions.h"

namespace doubles {
namespace {

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

// Open handles, from 1, to the names they were opened with.
std::map<platform::ServerHandle, std::u16string>& Handles() {
    static std::map<platform::ServerHandle, std::u16string> handles;
    return handles;
}

std::vector<platform::SessionInfo*>& Lists() {
    static std::vector<platform::SessionInfo*> lists;
    return lists;
}

const SessionServer* ServerOf(platform::ServerHandle handle) {
    auto& settings = Sessions();
    if (handle == 0) {
        ++settings.localServerCalls;
        return nullptr;
    }
    auto open = Handles().find(handle);
    if (open == Handles().end()) {
        ++settings.unknownHandles;
        return nullptr;
    }
    auto server = settings.servers.find(open->second);
    return server == settings.servers.end() ? nullptr : &server->second;
}

}  // namespace

SessionsSettings& Sessions() {
    static SessionsSettings settings;
    return settings;
}

void ResetSessions() {
    std::lock_guard<std::mutex> lock(Guard());
    Sessions() = SessionsSettings{};
    Handles().clear();
    for (platform::SessionInfo* list : Lists()) delete[] list;
    Lists().clear();
}

}  // namespace doubles

namespace platform {

using doubles::Guard;
using doubles::Sessions;

ServerHandle WTSOpenServerW(const char16_t* serverName) {
    std::lock_guard<std::mutex> lock(Guard());
    auto& settings = Sessions();
    settings.opens.push_back(serverName);
    auto server = settings.servers.find(serverName);
    if (server == settings.servers.end() || !server->second.opens) return 0;
    static ServerHandle next = 0;
    const ServerHandle handle = ++next;
    doubles::Handles()[handle] = serverName;
    ++settings.openNow;
    return handle;
}

void WTSCloseServer(ServerHandle server) {
    std::lock_guard<std::mutex> lock(Guard());
    if (doubles::Handles().erase(server) == 0) {
        ++Sessions().unknownHandles;
        return;
    }
    --Sessions().openNow;
}

int WTSEnumerateSessionsW(ServerHandle server, std::uint32_t reserved, std::uint32_t version,
                          SessionInfo** sessions, std::uint32_t* count) {
    std::lock_guard<std::mutex> lock(Guard());
    *sessions = nullptr;
    *count = 0;
    const doubles::SessionServer* found = doubles::ServerOf(server);
    if (found == nullptr || !found->enumerates || reserved != 0 || version != 1) return 0;
    auto* list = new SessionInfo[found->sessions.size() + 1];
    for (std::size_t i = 0; i < found->sessions.size(); ++i) {
        list[i] = {found->sessions[i].id, u"RDP-Tcp", found->sessions[i].state};
    }
    doubles::Lists().push_back(list);
    ++Sessions().listsNow;
    *sessions = list;
    *count = static_cast<std::uint32_t>(found->sessions.size());
    return 1;
}

int WTSSendMessageW(ServerHandle server, std::uint32_t sessionId, const char16_t* title,
                    std::uint32_t titleLength, const char16_t* message,
                    std::uint32_t messageLength, std::uint32_t style, std::uint32_t timeout,
                    std::uint32_t* response, int wait) {
    std::lock_guard<std::mutex> lock(Guard());
    const doubles::SessionServer* found = doubles::ServerOf(server);
    if (found == nullptr) return 0;
    bool accepted = false;
    for (const doubles::Session& s : found->sessions) {
        if (s.id == sessionId) accepted = !s.refuses;
    }
    Sessions().messages.push_back({doubles::Handles()[server], sessionId,
                                   std::u16string(title, titleLength / 2),
                                   std::u16string(message, messageLength / 2), titleLength,
                                   messageLength, style, timeout, wait, accepted});
    if (accepted) *response = 32001;   // IDASYNC
    return accepted ? 1 : 0;
}

void WTSFreeMemory(void* memory) {
    std::lock_guard<std::mutex> lock(Guard());
    auto& lists = doubles::Lists();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        if (*it == memory) {
            delete[] *it;
            lists.erase(it);
            --Sessions().listsNow;
            return;
        }
    }
    ++Sessions().unknownHandles;
}

}  // namespace platform

// One message to one computer: the messenger service first, else a box on
// each of its active sessions, the text split into parts that fit.
#include "messaging/Delivery.h"

#include <cstdint>

#include "platform/Messenger.h"
#include "platform/RemoteSessions.h"
#include "util/Decimal.h"

namespace {

constexpr std::uint32_t NotSupported = 50;      // no messenger on this computer
constexpr std::uint32_t NameNotFound = 2273;    // no messenger alias on the target
// How far back from a part's limit a line break or a space is looked for.
constexpr std::size_t BreakSearchUnits = 128;

std::uint32_t Bytes(const std::u16string& text) {
    return static_cast<std::uint32_t>(text.size() * sizeof(char16_t));
}

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Where the part that starts at start ends in a text longer than one part.
std::size_t PartEnd(const std::u16string& text, std::size_t start) {
    std::size_t end = start + SessionTextUnits;
    for (std::size_t at = end; at > end - BreakSearchUnits; --at) {
        if (text[at - 1] == u'\n' || text[at - 1] == u' ') return at;
    }
    if (HighSurrogate(text[end - 1]) && LowSurrogate(text[end])) --end;
    if (text[end - 1] == u'\r' && text[end] == u'\n') --end;
    return end;
}

// «Сообщение от ИМЯ», and « (k/n)» behind it when the text goes in parts; the
// name is cut, never inside a surrogate pair, so that the title fits.
std::u16string Title(const std::u16string& from, std::size_t part, std::size_t parts) {
    std::u16string title = u"Сообщение";
    if (!from.empty()) title.append(u" от ").append(from);
    const std::size_t head = title.size();
    if (parts > 1) {
        title += u" (";
        util::AppendDecimal(title, part);
        title += u'/';
        util::AppendDecimal(title, parts);
        title += u')';
    }
    std::size_t keep = SessionTextUnits - (title.size() - head);   // of the head
    if (head > keep) {
        if (HighSurrogate(title[keep - 1])) --keep;
        title.erase(keep, head - keep);
    }
    return title;
}

bool SendParts(platform::ServerHandle server, std::uint32_t session, const std::u16string& from,
               const std::vector<std::u16string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::u16string title = Title(from, i + 1, parts.size());
        std::uint32_t response = 0;
        if (platform::WTSSendMessageW(server, session, title.c_str(), Bytes(title),
                                      parts[i].c_str(), Bytes(parts[i]),
                                      platform::MbOk | platform::MbIconInformation, 0, &response,
                                      0) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::u16string> SplitForSessions(const std::u16string& text) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (text.size() - start > SessionTextUnits) {
        const std::size_t end = PartEnd(text, start);
        parts.push_back(text.substr(start, end - start));
        start = end;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool SendToSessions(const std::u16string& to, const std::u16string& from,
                    const std::u16string& text) {
    const platform::ServerHandle server = platform::WTSOpenServerW(to.c_str());
    if (server == 0) return false;
    platform::SessionInfo* sessions = nullptr;
    std::uint32_t count = 0;
    bool delivered = false;
    if (platform::WTSEnumerateSessionsW(server, 0, 1, &sessions, &count) != 0) {
        const std::vector<std::u16string> parts = SplitForSessions(text);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (sessions[i].State != platform::WtsActive) continue;
            if (SendParts(server, sessions[i].SessionId, from, parts)) delivered = true;
        }
    }
    if (sessions != nullptr) platform::WTSFreeMemory(sessions);
    platform::WTSCloseServer(server);
    return delivered;
}

bool DeliverMessage(const std::u16string& to, const std::u16string& from,
                    const std::u16string& text) {
    const std::uint32_t answer = platform::NetMessageBufferSend(
        u"", to.c_str(), from.c_str(), reinterpret_cast<const std::uint8_t*>(text.data()),
        Bytes(text));
    if (answer == NotSupported || answer == NameNotFound) return SendToSessions(to, from, text);
    return answer == 0;
}

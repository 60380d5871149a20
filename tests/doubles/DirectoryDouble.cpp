#include "DirectoryDouble.h"

#include <algorithm>
#include <mutex>

#include "Doubles.h"

namespace doubles {
namespace {

void Note(const std::string& entry) {
    std::lock_guard<std::mutex> lock(JournalGuard());
    Journal().push_back(entry);
}

// Held by each call: reads run on workers, a refresh's beside an older one's.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::uint32_t Takes(const std::string& call) {
    auto found = Directory().takes.find(call);
    return found == Directory().takes.end() ? 0 : found->second;
}

// Moves the clock on by the call's time, at most timeoutMs; true when it
// answered in time.
bool InTime(const std::string& call, std::uint32_t timeoutMs) {
    const std::uint32_t takes = Takes(call);
    Directory().now += std::min(takes, timeoutMs);
    return takes <= timeoutMs;
}

}  // namespace

DirectorySettings& Directory() {
    static DirectorySettings settings;
    return settings;
}

void ResetDirectory() {
    std::lock_guard<std::mutex> lock(Guard());
    Directory() = DirectorySettings{};
}

}  // namespace doubles

namespace platform {

using doubles::Directory;
using doubles::Note;
using doubles::Utf8;
using Lock = std::lock_guard<std::mutex>;

bool JoinedToDomain() {
    Lock lock(doubles::Guard());
    Note("JoinedToDomain");
    return Directory().joined;
}

std::u16string DomainControllerName(std::uint32_t timeoutMs) {
    Lock lock(doubles::Guard());
    Note("DomainControllerName(" + std::to_string(timeoutMs) + ")");
    if (!doubles::InTime("DomainControllerName", timeoutMs)) return {};
    return Directory().domainController;
}

Reach ProbeTcp(const std::u16string& host, std::uint16_t port, std::uint32_t timeoutMs) {
    Lock lock(doubles::Guard());
    Note("ProbeTcp(" + Utf8(host) + "," + std::to_string(port) + "," +
         std::to_string(timeoutMs) + ")");
    if (!doubles::InTime("ProbeTcp", timeoutMs)) return Reach::Silent;
    return Directory().reach;
}

LdapSession LdapOpen(const std::u16string& host, std::uint16_t port) {
    Lock lock(doubles::Guard());
    Note("LdapOpen(" + Utf8(host) + "," + std::to_string(port) + ")");
    if (Directory().openFails) return 0;
    ++Directory().sessions;
    return 7;
}

std::uint32_t LdapBindNegotiate(LdapSession, std::uint32_t timeoutMs) {
    Lock lock(doubles::Guard());
    Note("LdapBindNegotiate(" + std::to_string(timeoutMs) + ")");
    if (!doubles::InTime("LdapBindNegotiate", timeoutMs)) return LdapTimeout;
    return Directory().negotiate;
}

std::uint32_t LdapBindAnonymous(LdapSession, std::uint32_t timeoutMs) {
    Lock lock(doubles::Guard());
    Note("LdapBindAnonymous(" + std::to_string(timeoutMs) + ")");
    if (!doubles::InTime("LdapBindAnonymous", timeoutMs)) return LdapTimeout;
    return Directory().anonymous;
}

std::uint32_t LdapReadRootDse(LdapSession, std::uint32_t timeoutMs, RootDse& out) {
    Lock lock(doubles::Guard());
    Note("LdapReadRootDse(" + std::to_string(timeoutMs) + ")");
    if (!doubles::InTime("LdapReadRootDse", timeoutMs)) return LdapTimeout;
    if (Directory().rootDseResult == LdapSuccess) out = Directory().rootDse;
    return Directory().rootDseResult;
}

LdapSearch LdapSearchInitPage(LdapSession, const std::u16string& base,
                              const char16_t* filter, const char16_t* attribute) {
    Lock lock(doubles::Guard());
    Note("LdapSearchInitPage(" + Utf8(base) + ")");
    auto& d = Directory();
    if (d.initPageFails) return 0;
    d.base = base;
    d.filter = filter;
    d.attribute = attribute;
    d.pages = 0;
    ++d.searches;
    return 9;
}

std::uint32_t LdapGetNextPage(LdapSession, LdapSearch, const char16_t* attribute,
                              std::uint32_t pageSize, std::uint32_t timeoutMs,
                              std::vector<std::u16string>& values) {
    Lock lock(doubles::Guard());
    auto& d = Directory();
    Note("LdapGetNextPage(" + Utf8(attribute) + "," + std::to_string(pageSize) + "," +
         std::to_string(timeoutMs) + ")");
    d.pageSizes.push_back(pageSize);
    const int page = d.pages++;
    auto slow = d.pageTakes.find(page);
    if (slow != d.pageTakes.end()) {
        d.now += std::min(slow->second, timeoutMs);
        if (slow->second > timeoutMs) return LdapTimeout;
    } else if (!doubles::InTime("LdapGetNextPage", timeoutMs)) {
        return LdapTimeout;
    }
    auto fail = d.failPage.find(page);
    if (fail != d.failPage.end()) return fail->second;
    // The server's limit is 1,000 a page.
    const std::size_t size = std::min<std::size_t>(pageSize, 1000);
    const std::size_t first = static_cast<std::size_t>(page) * size;
    if (first >= d.names.size()) return LdapNoResultsReturned;
    const std::size_t last = std::min(d.names.size(), first + size);
    values.insert(values.end(), d.names.begin() + static_cast<std::ptrdiff_t>(first),
                  d.names.begin() + static_cast<std::ptrdiff_t>(last));
    return LdapSuccess;
}

void LdapSearchAbandonPage(LdapSession, LdapSearch) {
    Lock lock(doubles::Guard());
    Note("LdapSearchAbandonPage");
    --Directory().searches;
}

void LdapClose(LdapSession) {
    Lock lock(doubles::Guard());
    Note("LdapClose");
    --Directory().sessions;
}

std::uint32_t TickCount() {
    Lock lock(doubles::Guard());
    return Directory().now;
}

}  // namespace platform

#include "network/DirectoryComputers.h"

#include "platform/Directory.h"

namespace {

constexpr char16_t ComputerFilter[] =
    u"(&(objectClass=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2)))";
constexpr std::uint32_t MaxTextBytes = 0x10000;

// The milliseconds left of a time allowed.
class Budget {
public:
    explicit Budget(std::uint32_t ms) : start_(platform::TickCount()), total_(ms) {}
    std::uint32_t Left() const {
        const std::uint32_t spent = platform::TickCount() - start_;
        return spent >= total_ ? 0 : total_ - spent;
    }
    void Restart() { start_ = platform::TickCount(); }

private:
    std::uint32_t start_;
    std::uint32_t total_;
};

// Closes the session on every way out.
class Session {
public:
    explicit Session(platform::LdapSession s) : s_(s) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (s_ != 0) platform::LdapClose(s_);
    }
    platform::LdapSession get() const { return s_; }

private:
    platform::LdapSession s_;
};

class PagedSearch {
public:
    PagedSearch(platform::LdapSession s, platform::LdapSearch search) : s_(s), search_(search) {}
    PagedSearch(const PagedSearch&) = delete;
    PagedSearch& operator=(const PagedSearch&) = delete;
    ~PagedSearch() {
        if (search_ != 0) platform::LdapSearchAbandonPage(s_, search_);
    }
    platform::LdapSearch get() const { return search_; }

private:
    platform::LdapSession s_;
    platform::LdapSearch search_;
};

std::u16string FirstNonEmpty(const std::vector<std::u16string>& values) {
    for (const std::u16string& v : values) {
        if (!v.empty()) return v;
    }
    return {};
}

std::u16string ChooseBase(const DirectorySetting& setting, const platform::RootDse& root) {
    if (!setting.Base.empty()) return setting.Base;
    std::u16string base = FirstNonEmpty(root.defaultNamingContext);
    return base.empty() ? FirstNonEmpty(root.namingContexts) : base;
}

NetResourceEntry ServerRow(const std::u16string& name) {
    NetResourceEntry row;
    row.Scope = 2;         // RESOURCE_GLOBALNET
    row.Type = 0;          // RESOURCETYPE_ANY
    row.DisplayType = 2;   // RESOURCEDISPLAYTYPE_SERVER
    row.Usage = 2;         // RESOURCEUSAGE_CONTAINER
    row.RemoteName = u"\\\\" + name;
    return row;
}

bool Bind(platform::LdapSession session, const Budget& budget) {
    std::uint32_t left = budget.Left();
    if (left == 0) return false;
    const std::uint32_t result = platform::LdapBindNegotiate(session, left);
    if (result == platform::LdapSuccess) return true;
    if (result == platform::LdapTimeout) return false;
    left = budget.Left();
    return left > 0 && platform::LdapBindAnonymous(session, left) == platform::LdapSuccess;
}

// Every page of the search, or nothing.
// The first page shares the budget of reaching the server; each later one
// gets the whole budget again, so a big directory that keeps answering is
// read to its end and one that stops answering is given up within the budget.
std::optional<std::vector<std::u16string>> ReadAllPages(platform::LdapSession session,
                                                        const std::u16string& base,
                                                        Budget& budget) {
    PagedSearch search(session,
                       platform::LdapSearchInitPage(session, base, ComputerFilter, u"name"));
    if (search.get() == 0) return std::nullopt;
    std::vector<std::u16string> names;
    for (;;) {
        const std::uint32_t left = budget.Left();
        if (left == 0) return std::nullopt;
        const std::uint32_t result = platform::LdapGetNextPage(
            session, search.get(), u"name", DirectoryPageSize, left, names);
        if (result == platform::LdapNoResultsReturned) return names;
        if (result != platform::LdapSuccess) return std::nullopt;
        budget.Restart();
    }
}

}  // namespace

std::u16string RegReadString(platform::RegKey root, const std::u16string& path,
                             const std::u16string& name) {
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExW(root, path.c_str(), 0, platform::KeyRead, &key) != 0) return {};
    std::u16string text;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (platform::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == 0 &&
        type == platform::RegSz && size <= MaxTextBytes) {
        std::vector<std::uint8_t> data(size + 2, 0);
        if (platform::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) ==
                0 &&
            type == platform::RegSz && size <= data.size()) {
            for (std::uint32_t i = 0; i + 1 < size; i += 2) {
                const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                if (c == u'\0') break;
                text.push_back(c);
            }
        }
    }
    platform::RegCloseKey(key);
    return text;
}

DirectorySetting ReadDirectorySetting(platform::RegKey root, const std::u16string& path) {
    return {RegReadString(root, path, u"Server"), RegReadString(root, path, u"Base")};
}

bool SplitServer(const std::u16string& server, std::u16string& host, std::uint16_t& port) {
    std::u16string rest;
    if (!server.empty() && server[0] == u'[') {
        const std::size_t close = server.find(u']');
        if (close == std::u16string::npos) return false;
        host = server.substr(1, close - 1);
        rest = server.substr(close + 1);
        if (!rest.empty() && rest[0] != u':') return false;
    } else {
        const std::size_t colon = server.find(u':');
        // Two colons and no brackets: an IPv6 address without a port.
        if (colon != std::u16string::npos && server.find(u':', colon + 1) == std::u16string::npos) {
            host = server.substr(0, colon);
            rest = server.substr(colon);
        } else {
            host = server;
        }
    }
    if (host.empty()) return false;
    port = LdapPort;
    if (rest.empty()) return true;
    std::uint32_t value = 0;
    if (rest.size() < 2 || rest.size() > 6) return false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < u'0' || rest[i] > u'9') return false;
        value = value * 10 + static_cast<std::uint32_t>(rest[i] - u'0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

std::optional<std::vector<NetResourceEntry>> ReadDirectoryComputers(
    const DirectorySetting& setting) {
    Budget budget(DirectoryTimeBudgetMs);
    std::u16string server = setting.Server;
    if (server.empty()) {
        // A workgroup computer has no directory of its own: ask nobody.
        if (!platform::JoinedToDomain()) return std::nullopt;
        server = platform::DomainControllerName();
        if (server.empty()) return std::nullopt;
    }
    std::u16string host;
    std::uint16_t port = 0;
    if (!SplitServer(server, host, port)) return std::nullopt;
    // wldap32 cannot bound its own connect: a dropped address would hold a
    // bind for minutes, so find out first whether anything answers.
    if (platform::ProbeTcp(host, port, budget.Left()) != platform::Reach::Open) {
        return std::nullopt;
    }
    Session session(platform::LdapOpen(host, port));
    if (session.get() == 0) return std::nullopt;
    // The RootDSE is readable before any bind.
    platform::RootDse root;
    std::uint32_t left = budget.Left();
    if (left == 0 || platform::LdapReadRootDse(session.get(), left, root) != platform::LdapSuccess) {
        return std::nullopt;
    }
    if (!Bind(session.get(), budget)) return std::nullopt;
    const std::u16string base = ChooseBase(setting, root);
    if (base.empty()) return std::nullopt;
    std::optional<std::vector<std::u16string>> names = ReadAllPages(session.get(), base, budget);
    if (!names) return std::nullopt;
    std::vector<NetResourceEntry> rows;
    rows.reserve(names->size());
    for (const std::u16string& name : *names) {
        if (!name.empty()) rows.push_back(ServerRow(name));
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

bool EnumerateNetworkAnew(NetworkRecords& records) {
    NetResourceTable before = std::move(records.NetResources);
    records.NetResources.reset();
    EnumerateNetwork(records);
    if (records.NetResources) return !records.NetResources->empty();
    records.NetResources = std::move(before);
    return false;
}

bool ListDirectoryComputers(NetworkRecords& records, const std::u16string& settingPath) {
    std::optional<std::vector<NetResourceEntry>> rows =
        ReadDirectoryComputers(ReadDirectorySetting(platform::HkeyCurrentUser, settingPath));
    if (!rows) return false;
    records.NetResources = std::move(*rows);
    return true;
}

// Reading the computer accounts of the directory over LDAP, page by page,
// within a time budget.
#include "network/DirectoryComputers.h"

#include "platform/Directory.h"
#include "settings/Policy.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsKey.h"

namespace {

constexpr char16_t ComputerFilter[] =
    u"(&(objectCategory=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2)))";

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

// The first value that is not empty, or null.
const std::u16string* FirstNonEmpty(const std::vector<std::u16string>& values) {
    for (const std::u16string& v : values) {
        if (!v.empty()) return &v;
    }
    return nullptr;
}

// The setting's base, else the RootDSE's; null when neither has one.
const std::u16string* ChooseBase(const DirectorySetting& setting, const platform::RootDse& root) {
    if (!setting.Base.empty()) return &setting.Base;
    const std::u16string* base = FirstNonEmpty(root.defaultNamingContext);
    return base != nullptr ? base : FirstNonEmpty(root.namingContexts);
}

// Why a call that did not succeed ended the read.
DirectoryOutcome Failure(std::uint32_t result) {
    return result == platform::LdapTimeout || result == platform::LdapServerDown
               ? DirectoryOutcome::Unreachable
               : DirectoryOutcome::Refused;
}

// As the signed-in user, else anonymously; the last bind's result.
std::uint32_t Bind(platform::LdapSession session, const Budget& budget) {
    std::uint32_t left = budget.Left();
    if (left == 0) return platform::LdapTimeout;
    const std::uint32_t result = platform::LdapBindNegotiate(session, left);
    // A bind that did not end in time holds the session.
    if (result == platform::LdapSuccess || result == platform::LdapTimeout) return result;
    left = budget.Left();
    return left == 0 ? platform::LdapTimeout : platform::LdapBindAnonymous(session, left);
}

// Every page of the search; the result that ended it.
// The first page shares the budget of reaching the server; each later one
// gets the whole budget again, so a big directory that keeps answering is
// read to its end and one that stops answering is given up within the budget.
std::uint32_t ReadAllPages(platform::LdapSession session, const std::u16string& base,
                           Budget& budget, std::vector<std::u16string>& names) {
    PagedSearch search(session,
                       platform::LdapSearchInitPage(session, base, ComputerFilter, u"name"));
    if (search.get() == 0) return platform::LdapLocalError;
    for (;;) {
        const std::uint32_t left = budget.Left();
        if (left == 0) return platform::LdapTimeout;
        const std::uint32_t result = platform::LdapGetNextPage(
            session, search.get(), u"name", DirectoryPageSize, left, names);
        if (result != platform::LdapSuccess) return result;
        budget.Restart();
    }
}

}  // namespace

DirectorySetting DirectorySettingInForce() {
    const std::u16string own = SettingsKey(u"Directory");
    DirectorySetting setting;
    const PolicyValue server =
        ReadPolicyText(PolicyRoot, PolicyDirectoryKey, PolicyServerValue, setting.Server);
    const PolicyValue base =
        ReadPolicyText(PolicyRoot, PolicyDirectoryKey, PolicyBaseValue, setting.Base);
    if (server == PolicyValue::Malformed || base == PolicyValue::Malformed) {
        return DirectorySetting{{}, {}, true};
    }
    if (server == PolicyValue::Absent) {
        ReadTextAt(platform::HkeyCurrentUser, own, u"Server", setting.Server);
        if (base == PolicyValue::Absent) ReadTextAt(platform::HkeyCurrentUser, own, u"Base", setting.Base);
    }
    return setting;
}

bool SplitServer(const std::u16string& server, std::u16string& host, std::uint16_t& port) {
    constexpr std::size_t npos = std::u16string::npos;
    std::size_t hostStart = 0;
    std::size_t hostEnd = server.size();
    std::size_t colon = server.size();   // where ":port" starts, if there is one
    if (!server.empty() && server[0] == u'[') {
        hostStart = 1;
        hostEnd = server.find(u']');
        if (hostEnd == npos) return false;
        colon = hostEnd + 1;
        if (colon < server.size() && server[colon] != u':') return false;
    } else {
        const std::size_t first = server.find(u':');
        // Two colons and no brackets: an IPv6 address without a port.
        if (first != npos && server.find(u':', first + 1) == npos) hostEnd = colon = first;
    }
    if (hostEnd <= hostStart) return false;
    host.assign(server, hostStart, hostEnd - hostStart);
    port = LdapPort;
    const std::size_t length = server.size() - colon;   // the colon and the digits
    if (length == 0) return true;
    if (length < 2 || length > 6) return false;
    std::uint32_t value = 0;
    for (std::size_t i = colon + 1; i < server.size(); ++i) {
        if (server[i] < u'0' || server[i] > u'9') return false;
        value = value * 10 + static_cast<std::uint32_t>(server[i] - u'0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool DirectoryToRead(const DirectorySetting& setting) {
    return !setting.forbidden && (!setting.Server.empty() || platform::JoinedToDomain());
}

DirectoryOutcome ReadDirectoryComputers(const DirectorySetting& setting,
                                        std::vector<std::u16string>& names) {
    Budget budget(DirectoryTimeBudgetMs);
    std::u16string domainController;
    if (setting.forbidden) return DirectoryOutcome::None;
    const std::u16string* server = &setting.Server;
    if (server->empty()) {
        // A workgroup computer has no directory of its own: ask nobody.
        if (!platform::JoinedToDomain()) return DirectoryOutcome::None;
        domainController = platform::DomainControllerName(budget.Left());
        if (domainController.empty()) return DirectoryOutcome::Unreachable;
        server = &domainController;
    }
    std::u16string host;
    std::uint16_t port = 0;
    if (!SplitServer(*server, host, port)) return DirectoryOutcome::Unreachable;
    // wldap32 cannot bound its own connect: a dropped address would hold a
    // bind for minutes, so find out first whether anything answers.
    if (platform::ProbeTcp(host, port, budget.Left()) != platform::Reach::Open) {
        return DirectoryOutcome::Unreachable;
    }
    Session session(platform::LdapOpen(host, port));
    if (session.get() == 0) return DirectoryOutcome::Unreachable;
    // The RootDSE is readable before any bind.
    platform::RootDse root;
    const std::uint32_t left = budget.Left();
    std::uint32_t result = left == 0 ? platform::LdapTimeout
                                     : platform::LdapReadRootDse(session.get(), left, root);
    if (result == platform::LdapSuccess) result = Bind(session.get(), budget);
    if (result != platform::LdapSuccess) return Failure(result);
    const std::u16string* base = ChooseBase(setting, root);
    if (base == nullptr) return DirectoryOutcome::Empty;
    std::vector<std::u16string> all;
    result = ReadAllPages(session.get(), *base, budget, all);
    if (result != platform::LdapNoResultsReturned) return Failure(result);
    for (std::u16string& name : all) {
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names.empty() ? DirectoryOutcome::Empty : DirectoryOutcome::Listed;
}

// The directory in memory: join information, a domain controller, a TCP
// probe, an LDAP server with a RootDSE and computer names served in pages, and
// a clock that each call moves on by the time it takes. Its calls lock it, as
// reads run on workers; set it up before they start and read it after.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Directory.h"

namespace doubles {

struct DirectorySettings {
    bool joined = false;
    std::u16string domainController;         // DsGetDcNameW's answer; empty: none
    platform::Reach reach = platform::Reach::Open;
    bool openFails = false;
    std::uint32_t negotiate = platform::LdapSuccess;
    std::uint32_t anonymous = platform::LdapSuccess;
    std::uint32_t rootDseResult = platform::LdapSuccess;
    platform::RootDse rootDse{{u"DC=corp,DC=example"}, {u"DC=corp,DC=example"}};
    bool initPageFails = false;
    std::vector<std::u16string> names;       // served in pages of up to 1,000
    std::map<int, std::uint32_t> failPage;   // page n (from 0) answers this code
    // Milliseconds a call takes, by its name ("ProbeTcp", "LdapReadRootDse",
    // "LdapBindNegotiate", "LdapBindAnonymous", "LdapGetNextPage",
    // "DomainControllerName"). A call that would take longer than its
    // time-out answers at the time-out: Silent or LdapTimeout.
    std::map<std::string, std::uint32_t> takes;
    std::map<int, std::uint32_t> pageTakes;  // page n (from 0) takes this instead

    std::uint32_t now = 1000;                // the clock, ms
    int sessions = 0;                        // sessions open now
    int searches = 0;                        // searches not yet abandoned
    int pages = 0;                           // pages served in this search
    std::u16string base, filter, attribute;  // of the last search
    std::vector<std::uint32_t> pageSizes;
};
DirectorySettings& Directory();
void ResetDirectory();

}  // namespace doubles

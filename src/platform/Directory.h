// The directory: domain membership (advapi32), the domain controller (netapi32), a
// bounded TCP connect (ws2_32), the LDAP client (wldap32) and the tick count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True when this computer is joined to a domain; asks nothing of the network.
bool JoinedToDomain();
// DsGetDcNameW for a directory service, DNS name, without the leading "\\":
// from what the system knows already first, then found anew; waits at most
// timeoutMs in all. Empty when there is none or it takes longer.
std::u16string DomainControllerName(std::uint32_t timeoutMs);

enum class Reach { Open, Refused, Silent, Unknown };
// Finds host's addresses and connects to host:port, then closes again,
// waiting at most timeoutMs for both.
Reach ProbeTcp(const std::u16string& host, std::uint16_t port, std::uint32_t timeoutMs);

constexpr std::uint32_t LdapSuccess = 0;
constexpr std::uint32_t LdapServerDown = 0x51;
constexpr std::uint32_t LdapLocalError = 0x52;
constexpr std::uint32_t LdapTimeout = 0x55;
constexpr std::uint32_t LdapNoResultsReturned = 0x5e;

using LdapSession = std::uintptr_t;   // 0: none
using LdapSearch = std::uintptr_t;    // 0: none

// ldap_initW with protocol version 3 and no referral chasing; 0 on failure.
LdapSession LdapOpen(const std::u16string& host, std::uint16_t port);
// Binds as the signed-in user (Negotiate), waiting at most timeoutMs; a bind
// not ended by then leaves the session unusable for anything but LdapClose.
std::uint32_t LdapBindNegotiate(LdapSession session, std::uint32_t timeoutMs);
// Binds anonymously, waiting at most timeoutMs.
std::uint32_t LdapBindAnonymous(LdapSession session, std::uint32_t timeoutMs);

struct RootDse {
    std::vector<std::u16string> defaultNamingContext;
    std::vector<std::u16string> namingContexts;
};
// Reads the RootDSE, waiting at most timeoutMs.
std::uint32_t LdapReadRootDse(LdapSession session, std::uint32_t timeoutMs, RootDse& out);

// A paged subtree search for the values of one attribute; 0 on failure.
LdapSearch LdapSearchInitPage(LdapSession session, const std::u16string& base,
                              const char16_t* filter, const char16_t* attribute);
// Appends the first value of attribute of each entry of the next page to
// values, waiting at most timeoutMs. LdapNoResultsReturned when the search has
// no more pages.
std::uint32_t LdapGetNextPage(LdapSession session, LdapSearch search,
                              const char16_t* attribute, std::uint32_t pageSize,
                              std::uint32_t timeoutMs, std::vector<std::u16string>& values);
void LdapSearchAbandonPage(LdapSession session, LdapSearch search);
void LdapClose(LdapSession session);

// Milliseconds since some fixed moment; wraps.
std::uint32_t TickCount();

}  // namespace platform

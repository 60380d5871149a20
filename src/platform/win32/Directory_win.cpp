// The directory on Windows: domain membership, the domain controller, a
// bounded TCP connect and the LDAP client, loaded at the first use.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <dsgetdc.h>
#include <lm.h>
#include <ntsecapi.h>
#include <rpc.h>
#include <winldap.h>

#include <cstring>
#include <new>

#include "platform/Directory.h"
#include "platform/win32/LateDll_win.h"
#include "platform/win32/Netapi_win.h"

namespace platform {
namespace {

struct Ldap {
    decltype(&::ldap_initW) initW;
    decltype(&::ldap_set_optionW) setOptionW;
    decltype(&::ldap_unbind) unbind;
    decltype(&::ldap_bind_sW) bindSW;
    decltype(&::ldap_simple_bindW) simpleBindW;
    decltype(&::LdapGetLastError) getLastError;
    decltype(&::ldap_result) result;
    decltype(&::ldap_result2error) result2error;
    decltype(&::ldap_msgfree) msgfree;
    decltype(&::ldap_abandon) abandon;
    decltype(&::ldap_search_ext_sW) searchExtSW;
    decltype(&::ldap_first_entry) firstEntry;
    decltype(&::ldap_next_entry) nextEntry;
    decltype(&::ldap_get_valuesW) getValuesW;
    decltype(&::ldap_value_freeW) valueFreeW;
    decltype(&::ldap_search_init_pageW) searchInitPageW;
    decltype(&::ldap_get_next_page_s) getNextPageS;
    decltype(&::ldap_search_abandon_page) searchAbandonPage;
};

// Loaded by LdapOpen; every other call has a session, so the table is there.
const Ldap* LdapFunctions() {
    static const char* const names[] = {
        "ldap_initW",       "ldap_set_optionW",       "ldap_unbind",
        "ldap_bind_sW",     "ldap_simple_bindW",      "LdapGetLastError",
        "ldap_result",      "ldap_result2error",      "ldap_msgfree",
        "ldap_abandon",     "ldap_search_ext_sW",     "ldap_first_entry",
        "ldap_next_entry",  "ldap_get_valuesW",       "ldap_value_freeW",
        "ldap_search_init_pageW", "ldap_get_next_page_s", "ldap_search_abandon_page"};
    return win32::LateFunctions<Ldap>(L"wldap32.dll", names);
}

// The declarations take non-const texts; the client only reads them.
PWCHAR Text(const char16_t* s) { return reinterpret_cast<PWCHAR>(const_cast<char16_t*>(s)); }
PWCHAR Text(const std::u16string& s) { return Text(s.c_str()); }

// A session; ld is null once a bind that never ended has taken it over.
struct Session {
    LDAP* ld;
    const Ldap* fn;
};

Session& Of(LdapSession s) { return *reinterpret_cast<Session*>(s); }

// Calls that cannot be bounded by their own options run as a job on a thread
// of their own, so that the caller can stop waiting. Whichever of the two is
// done with the job last deletes it; its destructor frees what the call got.
constexpr LONG Running = 0, Done = 1, Abandoned = 2;

template <class Job>
DWORD WINAPI RunJob(void* parameter) {
    auto* job = static_cast<Job*>(parameter);
    job->Run();
    if (InterlockedCompareExchange(&job->state, Done, Running) == Abandoned) delete job;
    return 0;
}

// Runs job and waits at most timeoutMs for it: the job, done, for the caller to
// delete; null when it could not start or is still running (it then deletes itself).
template <class Job>
Job* RunBounded(Job* job, std::uint32_t timeoutMs) {
    if (job == nullptr) return nullptr;
    HANDLE thread = CreateThread(nullptr, 0, RunJob<Job>, job, 0, nullptr);
    if (thread == nullptr) {
        delete job;
        return nullptr;
    }
    WaitForSingleObject(thread, timeoutMs);
    CloseHandle(thread);
    return InterlockedCompareExchange(&job->state, Abandoned, Running) == Running ? nullptr : job;
}

// A Negotiate bind: a synchronous bind has no time-out. A bind that never
// ends keeps the session, which the job then unbinds.
struct BindJob {
    LDAP* ld;
    const Ldap* fn;
    bool wine;
    ULONG result = LdapTimeout;
    volatile LONG state = Running;
    void Run();
    ~BindJob() {
        if (ld != nullptr) fn->unbind(ld);
    }
};

// The domain controller's name, from the system's cache first.
struct ControllerJob {
    const win32::Netapi* net;
    std::u16string name;
    volatile LONG state = Running;
    void Run();
};

// A host's addresses: name resolution has no time-out of its own.
struct ResolveJob {
    const win32::Winsock* ws;
    std::u16string host;
    wchar_t service[8];
    ADDRINFOW* found = nullptr;
    volatile LONG state = Running;
    void Run();
    ~ResolveJob() {
        if (found != nullptr) ws->freeAddrInfo(found);
    }
};

l_timeval Timeval(std::uint32_t ms) {
    l_timeval t{};
    t.tv_sec = static_cast<LONG>(ms / 1000);
    t.tv_usec = static_cast<LONG>((ms % 1000) * 1000);
    // A zero time-out means "none" to the LDAP client.
    if (t.tv_sec == 0 && t.tv_usec == 0) t.tv_usec = 1000;
    return t;
}

// The values of attribute of entry, all of them or only the first.
void AppendValues(const Session& s, LDAPMessage* entry, PWCHAR attribute, bool all,
                  std::vector<std::u16string>& out) {
    PWCHAR* values = s.fn->getValuesW(s.ld, entry, attribute);
    if (values == nullptr) return;
    for (PWCHAR* v = values; *v != nullptr; ++v) {
        // A whole string pushed: the growth code the program already has for names.
        out.push_back(std::u16string(reinterpret_cast<const char16_t*>(*v)));
        if (!all) break;
    }
    s.fn->valueFreeW(values);
}

// ws2_32, loaded and started once and kept; null when it cannot be.
const win32::Winsock* WinsockReady() {
    static const win32::Winsock* const ready = []() -> const win32::Winsock* {
        const win32::Winsock* ws = win32::WinsockFunctions();
        // Static: on the stack it would lengthen every local's offset in the caller.
        static WSADATA data;
        return ws != nullptr && ws->startup(MAKEWORD(2, 2), &data) == 0 ? ws : nullptr;
    }();
    return ready;
}

Reach ProbeAddress(const win32::Winsock* ws, const ADDRINFOW* address, std::uint32_t timeoutMs) {
    SOCKET s = ws->socket(address->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return Reach::Unknown;
    Reach reach = Reach::Unknown;
    u_long nonBlocking = 1;
    if (ws->ioctl(s, FIONBIO, &nonBlocking) == 0) {
        const int started = ws->connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen));
        if (started == 0) {
            reach = Reach::Open;
        } else if (ws->lastError() == WSAEWOULDBLOCK) {
            // select reads fd_count sockets: a set of one needs no room for 64.
            struct OneSocket {
                u_int fd_count;
                SOCKET fd_array[1];
            } writable{1, {s}}, failed{1, {s}};
            timeval t{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
            const int ready = ws->select(0, nullptr, reinterpret_cast<fd_set*>(&writable),
                                         reinterpret_cast<fd_set*>(&failed), &t);
            if (ready == 0) {
                reach = Reach::Silent;
            } else if (ready > 0) {
                int error = 0;
                int length = sizeof error;
                ws->getOption(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
                reach = error == 0 && writable.fd_count == 1 ? Reach::Open : Reach::Refused;
            }
        } else {
            reach = Reach::Refused;
        }
    }
    ws->close(s);
    return reach;
}

void BindJob::Run() {
    if (wine) {
        // Wine 8's client crashes on Negotiate without credentials; an
        // identity with no user, domain or password does not.
        SEC_WINNT_AUTH_IDENTITY_W nobody{};
        nobody.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
        result = fn->bindSW(ld, nullptr, reinterpret_cast<PWCHAR>(&nobody), LDAP_AUTH_NEGOTIATE);
    } else {
        result = fn->bindSW(ld, nullptr, nullptr, LDAP_AUTH_NEGOTIATE);
    }
}

void ControllerJob::Run() {
    constexpr ULONG wanted = DS_DIRECTORY_SERVICE_REQUIRED | DS_RETURN_DNS_NAME;
    // What the system found before answers at once; else it looks anew.
    for (ULONG flags : {wanted | DS_BACKGROUND_ONLY, wanted}) {
        PDOMAIN_CONTROLLER_INFOW info = nullptr;
        if (net->getDcName(nullptr, nullptr, nullptr, nullptr, flags, &info) == ERROR_SUCCESS &&
            info != nullptr && info->DomainControllerName != nullptr) {
            const wchar_t* dc = info->DomainControllerName;
            while (*dc == L'\\') ++dc;
            name = reinterpret_cast<const char16_t*>(dc);
        }
        if (info != nullptr) net->bufferFree(info);
        if (!name.empty()) return;
    }
}

void ResolveJob::Run() {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    if (ws->getAddrInfo(reinterpret_cast<const wchar_t*>(host.c_str()), service, &hints, &found) !=
        0) {
        found = nullptr;
    }
}

}  // namespace

// The local security policy names a primary domain with a SID only when this
// computer is joined to it. It runs before the first display, and advapi32 is
// loaded already, where netapi32 would bring a dozen DLLs to ask the same.
bool JoinedToDomain() {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    if (LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy) != 0) {
        return false;
    }
    PPOLICY_PRIMARY_DOMAIN_INFO domain = nullptr;
    const bool joined = LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation,
                                                  reinterpret_cast<void**>(&domain)) == 0 &&
                        domain != nullptr && domain->Sid != nullptr;
    if (domain != nullptr) LsaFreeMemory(domain);
    LsaClose(policy);
    return joined;
}

std::u16string DomainControllerName(std::uint32_t timeoutMs) {
    const win32::Netapi* net = win32::NetapiFunctions();
    if (net == nullptr) return {};
    ControllerJob* done = RunBounded(new (std::nothrow) ControllerJob{net, {}}, timeoutMs);
    if (done == nullptr) return {};
    std::u16string name = std::move(done->name);
    delete done;
    return name;
}

Reach ProbeTcp(const std::u16string& host, std::uint16_t port, std::uint32_t timeoutMs) {
    const win32::Winsock* ws = WinsockReady();
    if (ws == nullptr) return Reach::Unknown;
    const DWORD start = GetTickCount();
    auto* job = new (std::nothrow) ResolveJob{ws, host, {}};
    if (job != nullptr) wsprintfW(job->service, L"%u", static_cast<unsigned>(port));
    ResolveJob* done = RunBounded(job, timeoutMs);
    if (done == nullptr) return Reach::Silent;
    Reach reach = Reach::Unknown;
    for (const ADDRINFOW* a = done->found; a != nullptr; a = a->ai_next) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) break;
        reach = ProbeAddress(ws, a, timeoutMs - spent);
        if (reach == Reach::Open) break;
    }
    delete done;
    return reach;
}

LdapSession LdapOpen(const std::u16string& host, std::uint16_t port) {
    const Ldap* fn = LdapFunctions();
    if (fn == nullptr) return 0;
    LDAP* ld = fn->initW(Text(host), port);
    if (ld == nullptr) return 0;
    ULONG version = LDAP_VERSION3;
    fn->setOptionW(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    fn->setOptionW(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    auto* session = new (std::nothrow) Session{ld, fn};
    if (session == nullptr) fn->unbind(ld);
    return reinterpret_cast<LdapSession>(session);
}

std::uint32_t LdapBindNegotiate(LdapSession session, std::uint32_t timeoutMs) {
    Session& s = Of(session);
    if (s.ld == nullptr) return LdapServerDown;
    // The session's handle goes with the job until it is done.
    auto* job = new (std::nothrow) BindJob{s.ld, s.fn, win32::IsWineBuiltin(L"wldap32.dll")};
    if (job == nullptr) return LdapLocalError;
    s.ld = nullptr;
    BindJob* done = RunBounded(job, timeoutMs);
    if (done == nullptr) return LdapTimeout;
    s.ld = done->ld;
    done->ld = nullptr;
    const ULONG result = done->result;
    delete done;
    return result;
}


std::uint32_t LdapBindAnonymous(LdapSession session, std::uint32_t timeoutMs) {
    const Session& s = Of(session);
    if (s.ld == nullptr) return LdapServerDown;
    const ULONG id = s.fn->simpleBindW(s.ld, nullptr, nullptr);
    if (id == static_cast<ULONG>(-1)) return s.fn->getLastError();
    l_timeval t = Timeval(timeoutMs);
    LDAPMessage* answer = nullptr;
    const ULONG got = s.fn->result(s.ld, id, LDAP_MSG_ALL, &t, &answer);
    if (got == 0 || got == static_cast<ULONG>(-1)) {
        if (answer != nullptr) s.fn->msgfree(answer);
        s.fn->abandon(s.ld, id);
        return got == 0 ? LdapTimeout : LdapServerDown;
    }
    return s.fn->result2error(s.ld, answer, TRUE);
}

std::uint32_t LdapReadRootDse(LdapSession session, std::uint32_t timeoutMs, RootDse& out) {
    const Session& s = Of(session);
    const auto defaultNc = const_cast<PWCHAR>(L"defaultNamingContext");
    const auto contexts = const_cast<PWCHAR>(L"namingContexts");
    PWCHAR attributes[] = {defaultNc, contexts, nullptr};
    l_timeval t = Timeval(timeoutMs);
    LDAPMessage* answer = nullptr;
    const ULONG result = s.fn->searchExtSW(s.ld, const_cast<PWCHAR>(L""), LDAP_SCOPE_BASE,
                                           const_cast<PWCHAR>(L"(objectClass=*)"), attributes, 0,
                                           nullptr, nullptr, &t, 0, &answer);
    if (result == LDAP_SUCCESS) {
        if (LDAPMessage* entry = s.fn->firstEntry(s.ld, answer)) {
            AppendValues(s, entry, defaultNc, true, out.defaultNamingContext);
            AppendValues(s, entry, contexts, true, out.namingContexts);
        }
    }
    if (answer != nullptr) s.fn->msgfree(answer);
    return result;
}

LdapSearch LdapSearchInitPage(LdapSession session, const std::u16string& base,
                              const char16_t* filter, const char16_t* attribute) {
    PWCHAR attributes[] = {Text(attribute), nullptr};
    const Session& s = Of(session);
    PLDAPSearch search = s.fn->searchInitPageW(s.ld, Text(base), LDAP_SCOPE_SUBTREE, Text(filter),
                                               attributes, 0, nullptr, nullptr, 0, 0, nullptr);
    return reinterpret_cast<LdapSearch>(search);
}

std::uint32_t LdapGetNextPage(LdapSession session, LdapSearch search, const char16_t* attribute,
                              std::uint32_t pageSize, std::uint32_t timeoutMs,
                              std::vector<std::u16string>& values) {
    const Session& s = Of(session);
    l_timeval t = Timeval(timeoutMs);
    ULONG total = 0;
    LDAPMessage* answer = nullptr;
    const ULONG result = s.fn->getNextPageS(s.ld, reinterpret_cast<PLDAPSearch>(search), &t,
                                            pageSize, &total, &answer);
    if (result == LDAP_SUCCESS && answer != nullptr) {
        for (LDAPMessage* e = s.fn->firstEntry(s.ld, answer); e != nullptr;
             e = s.fn->nextEntry(s.ld, e)) {
            AppendValues(s, e, Text(attribute), false, values);
        }
    }
    if (answer != nullptr) s.fn->msgfree(answer);
    return result;
}

void LdapSearchAbandonPage(LdapSession session, LdapSearch search) {
    const Session& s = Of(session);
    s.fn->searchAbandonPage(s.ld, reinterpret_cast<PLDAPSearch>(search));
}

void LdapClose(LdapSession session) {
    auto* s = &Of(session);
    if (s->ld != nullptr) s->fn->unbind(s->ld);
    delete s;
}

std::uint32_t TickCount() { return GetTickCount(); }

}  // namespace platform

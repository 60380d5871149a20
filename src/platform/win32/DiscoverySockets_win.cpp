// WS-Discovery's sockets (ws2_32), interfaces (iphlpapi), metadata request
// (winhttp), random bytes and workers.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ntsecapi.h>
#include <winhttp.h>

#include <cstdlib>

#include "platform/DiscoverySockets.h"
#include "platform/Threads.h"
#include "platform/win32/LateDll_win.h"

namespace {

using platform::win32::NetLong;
using platform::win32::NetShort;

struct IpHelper {
    decltype(&::GetAdaptersAddresses) getAdaptersAddresses;
};

const IpHelper* IpHelperFunctions() {
    static const char* const names[] = {"GetAdaptersAddresses"};
    return platform::win32::LateFunctions<IpHelper>(L"iphlpapi.dll", names);
}

struct Http {
    decltype(&::WinHttpOpen) open;
    decltype(&::WinHttpSetTimeouts) setTimeouts;
    decltype(&::WinHttpConnect) connect;
    decltype(&::WinHttpOpenRequest) openRequest;
    decltype(&::WinHttpSetOption) setOption;
    decltype(&::WinHttpSendRequest) sendRequest;
    decltype(&::WinHttpReceiveResponse) receiveResponse;
    decltype(&::WinHttpQueryHeaders) queryHeaders;
    decltype(&::WinHttpReadData) readData;
    decltype(&::WinHttpCloseHandle) closeHandle;
};

const Http* HttpFunctions() {
    static const char* const names[] = {
        "WinHttpOpen",         "WinHttpSetTimeouts",     "WinHttpConnect",
        "WinHttpOpenRequest",  "WinHttpSetOption",       "WinHttpSendRequest",
        "WinHttpReceiveResponse", "WinHttpQueryHeaders", "WinHttpReadData",
        "WinHttpCloseHandle"};
    return platform::win32::LateFunctions<Http>(L"winhttp.dll", names);
}

// Only reached once OpenMulticastSocket has loaded ws2_32.
const platform::win32::Winsock& Ws() { return *platform::win32::WinsockFunctions(); }

// The session, the connection and the request of one POST.
struct Exchange {
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
};

// Opens, sends and receives the POST up to its headers; true for a 200.
bool Post(const Http& http, Exchange& x, std::uint32_t address, std::uint16_t port,
          const std::u16string& path, const std::string& body, DWORD timeoutMs) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is the system's own");
    wchar_t host[16];
    wsprintfW(host, L"%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
              address & 255);
    const int timeout = static_cast<int>(timeoutMs);
    x.session = http.open(L"Pellwyn", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
    if (x.session == nullptr || !http.setTimeouts(x.session, timeout, timeout, timeout, timeout))
        return false;
    x.connection = http.connect(x.session, host, port, 0);
    if (x.connection == nullptr) return false;
    const wchar_t* object = reinterpret_cast<const wchar_t*>(path.c_str());
    x.request = http.openRequest(x.connection, L"POST", object, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    if (x.request == nullptr) return false;
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    http.setOption(x.request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    http.setOption(x.request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
    const DWORD length = static_cast<DWORD>(body.size());
    DWORD status = 0, statusSize = sizeof status;
    return http.setOption(x.request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeoutMs,
                          sizeof timeoutMs) &&
           http.sendRequest(x.request, L"Content-Type: application/soap+xml",
                            static_cast<DWORD>(-1), const_cast<char*>(body.data()), length, length,
                            0) &&
           http.receiveResponse(x.request, nullptr) &&
           http.queryHeaders(x.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                             WINHTTP_NO_HEADER_INDEX) &&
           status == 200;
}

// Reads the body into response; false when it fails, grows past maxBytes or
// trickles for longer than a few steps' time from start.
bool ReadBody(const Http& http, HINTERNET request, std::size_t maxBytes, DWORD timeoutMs,
              DWORD start, std::vector<std::uint8_t>& response) {
    constexpr DWORD Chunk = 8192;
    for (;;) {
        const std::size_t had = response.size();
        response.resize(had + Chunk);
        DWORD read = 0;
        if (!http.readData(request, response.data() + had, Chunk, &read)) return false;
        response.resize(had + read);
        if (read == 0) return true;
        if (response.size() > maxBytes || GetTickCount() - start > 2 * timeoutMs) return false;
    }
}

}  // namespace

namespace platform {

std::vector<std::uint32_t> UpInterfaceAddresses() {
    std::vector<std::uint32_t> addresses;
    const IpHelper* helper = IpHelperFunctions();
    if (helper == nullptr) return addresses;
    ULONG size = 16 * 1024;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    IP_ADAPTER_ADDRESSES* list = nullptr;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        std::free(list);
        list = static_cast<IP_ADAPTER_ADDRESSES*>(std::malloc(size));
        result = list == nullptr ? ERROR_NOT_ENOUGH_MEMORY
                                 : helper->getAdaptersAddresses(AF_INET, flags, nullptr, list, &size);
    }
    for (auto* a = result == NO_ERROR ? list : nullptr; a != nullptr; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const sockaddr* sa = u->Address.lpSockaddr;
            if (sa == nullptr || sa->sa_family != AF_INET) continue;
            const std::uint32_t ip =
                NetLong(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
            if ((ip >> 24) != 127 && ip != 0) addresses.push_back(ip);
        }
    }
    std::free(list);
    return addresses;
}

UdpSocket OpenMulticastSocket(std::uint32_t interfaceAddress) {
    const win32::Winsock* ws = win32::WinsockFunctions();
    WSADATA data;
    if (ws == nullptr || ws->startup(MAKEWORD(2, 2), &data) != 0) return NoSocket;
    SOCKET s = ws->socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        ws->cleanup();
        return NoSocket;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = NetLong(interfaceAddress);
    // Out through this interface only, to this link only, and not back to us.
    const DWORD options[][2] = {{IP_MULTICAST_IF, local.sin_addr.s_addr},
                                {IP_MULTICAST_TTL, 1},
                                {IP_MULTICAST_LOOP, 0}};
    bool ready = ws->bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    for (const auto& option : options) {
        const int name = static_cast<int>(option[0]);
        const char* value = reinterpret_cast<const char*>(&option[1]);
        ready = ready && ws->setOption(s, IPPROTO_IP, name, value, sizeof option[1]) == 0;
    }
    if (!ready) {
        ws->close(s);
        ws->cleanup();
        return NoSocket;
    }
    return static_cast<UdpSocket>(s);
}

bool SendDatagram(UdpSocket socket, std::uint32_t address, std::uint16_t port,
                  const std::string& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = NetLong(address);
    to.sin_port = NetShort(port);
    return Ws().sendTo(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<int>(bytes.size());
}

int WaitForDatagram(const std::vector<UdpSocket>& sockets, std::uint32_t timeoutMs) {
    fd_set ready;
    ready.fd_count = 0;
    for (UdpSocket s : sockets) {
        if (ready.fd_count < FD_SETSIZE) ready.fd_array[ready.fd_count++] = static_cast<SOCKET>(s);
    }
    timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
    if (Ws().select(0, &ready, nullptr, nullptr, &wait) <= 0) return -1;
    // What select leaves in the set is ready; the first of them is read.
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (static_cast<SOCKET>(sockets[i]) == ready.fd_array[0]) return static_cast<int>(i);
    }
    return -1;
}

bool ReceiveDatagram(UdpSocket socket, std::vector<std::uint8_t>& bytes, std::uint32_t& sender) {
    bytes.resize(65536);
    sockaddr_in from{};
    int fromSize = sizeof from;
    const int n =
        Ws().receiveFrom(static_cast<SOCKET>(socket), reinterpret_cast<char*>(bytes.data()),
                 static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n < 0 || from.sin_family != AF_INET) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(n));
    sender = NetLong(from.sin_addr.s_addr);
    return true;
}

void CloseSocket(UdpSocket socket) {
    Ws().close(static_cast<SOCKET>(socket));
    Ws().cleanup();
}

bool HttpPostSoap(std::uint32_t address, std::uint16_t port, const std::u16string& path,
                  const std::string& body, std::size_t maxBytes, std::uint32_t timeoutMs,
                  std::vector<std::uint8_t>& response) {
    response.clear();
    const Http* http = HttpFunctions();
    if (http == nullptr) return false;
    const DWORD start = GetTickCount();
    Exchange x;
    const bool done = Post(*http, x, address, port, path, body, timeoutMs) &&
                      ReadBody(*http, x.request, maxBytes, timeoutMs, start, response);
    for (HINTERNET h : {x.request, x.connection, x.session}) {
        if (h != nullptr) http->closeHandle(h);
    }
    if (!done) response.clear();
    return done;
}

void RandomBytes(std::uint8_t* bytes, std::size_t count) {
    if (!RtlGenRandom(bytes, static_cast<ULONG>(count))) {
        DWORD seed = GetTickCount() ^ GetCurrentThreadId();
        for (std::size_t i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
}

std::uint32_t Milliseconds() {
    return GetTickCount();
}

void SleepMs(std::uint32_t ms) {
    Sleep(ms);
}

bool StartWorker(util::Task work) {
    const ThreadHandle thread = StartThread(std::move(work));
    if (thread != 0) ReleaseThread(thread);
    return thread != 0;
}

}  // namespace platform

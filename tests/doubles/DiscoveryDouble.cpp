#include "DiscoveryDouble.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/DiscoverySockets.h"

namespace doubles {
namespace {

struct Arrival {
    std::uint32_t at, sender;
    std::string bytes;
};

struct Socket {
    std::uint32_t interfaceAddress;
    bool open = true;
    std::deque<Arrival> inbox;  // by arrival time
};

struct State {
    std::mutex lock;
    std::condition_variable released;
    bool releasedWorkers = false;
    DiscoverySettings settings;
    std::vector<Socket> sockets;
    std::vector<std::thread> threads;
    std::uint32_t random = 1;
    ~State() { JoinAll(); }
    void JoinAll() {
        for (;;) {
            std::vector<std::thread> now;
            {
                std::lock_guard<std::mutex> guard(lock);
                now.swap(threads);
            }
            if (now.empty()) return;
            for (std::thread& t : now) t.join();
        }
    }
};

State& TheState() {
    static State state;
    return state;
}

void Deliver(Socket& socket, Arrival arrival) {
    auto at = socket.inbox.begin();
    while (at != socket.inbox.end() && at->at <= arrival.at) ++at;
    socket.inbox.insert(at, std::move(arrival));
}

}  // namespace

DiscoverySettings& Discovery() {
    return TheState().settings;
}

void ReleaseWorkers() {
    State& s = TheState();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.releasedWorkers = true;
    }
    s.released.notify_all();
}

void JoinWorkers() {
    TheState().JoinAll();
}

void Settle() {
    do {
        ReleaseWorkers();
        JoinWorkers();
    } while (RunPosted() > 0);
}

void ResetDiscovery() {
    State& s = TheState();
    ReleaseWorkers();
    s.JoinAll();
    std::lock_guard<std::mutex> guard(s.lock);
    s.settings = DiscoverySettings{};
    s.sockets.clear();
    s.releasedWorkers = false;
    s.random = 1;
}

std::string MessageIdIn(const std::string& message) {
    const std::string open = "<wsa:MessageID>", close = "</wsa:MessageID>";
    const std::size_t b = message.find(open);
    if (b == std::string::npos) return "";
    const std::size_t e = message.find(close, b);
    return message.substr(b + open.size(), e - b - open.size());
}

}  // namespace doubles

namespace platform {

using doubles::TheState;

std::vector<std::uint32_t> UpInterfaceAddresses() {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.settings.interfaces;
}

UdpSocket OpenMulticastSocket(std::uint32_t interfaceAddress) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    for (std::uint32_t bad : s.settings.cannotOpen) {
        if (bad == interfaceAddress) return NoSocket;
    }
    s.sockets.push_back({interfaceAddress});
    ++s.settings.socketsOpen;
    ++s.settings.socketsOpened;
    return s.sockets.size();
}

bool SendDatagram(UdpSocket socket, std::uint32_t address, std::uint16_t port,
                  const std::string& bytes) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    doubles::Socket& from = s.sockets.at(socket - 1);
    s.settings.sent.push_back({from.interfaceAddress, address, port, bytes, s.settings.clock});
    if (!s.settings.answer) return true;
    for (doubles::Datagram& d : s.settings.answer(from.interfaceAddress, bytes)) {
        doubles::Deliver(from, {s.settings.clock + d.afterMs, d.sender, std::move(d.bytes)});
    }
    return true;
}

int WaitForDatagram(const std::vector<UdpSocket>& sockets, std::uint32_t timeoutMs) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    int best = -1;
    std::uint32_t bestAt = 0;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        const doubles::Socket& socket = s.sockets.at(sockets[i] - 1);
        if (!socket.open || socket.inbox.empty()) continue;
        if (best < 0 || socket.inbox.front().at < bestAt) {
            best = static_cast<int>(i);
            bestAt = socket.inbox.front().at;
        }
    }
    std::uint32_t& clock = s.settings.clock;
    if (best >= 0 && bestAt <= clock + timeoutMs) {
        if (bestAt > clock) clock = bestAt;
        return best;
    }
    clock += timeoutMs;
    return -1;
}

bool ReceiveDatagram(UdpSocket socket, std::vector<std::uint8_t>& bytes, std::uint32_t& sender) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    doubles::Socket& from = s.sockets.at(socket - 1);
    if (from.inbox.empty() || from.inbox.front().at > s.settings.clock) return false;
    const doubles::Arrival& a = from.inbox.front();
    bytes.assign(a.bytes.begin(), a.bytes.end());
    sender = a.sender;
    from.inbox.pop_front();
    return true;
}

void CloseSocket(UdpSocket socket) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    doubles::Socket& closing = s.sockets.at(socket - 1);
    if (closing.open) --s.settings.socketsOpen;
    closing.open = false;
    s.settings.closedAt = s.settings.clock;
}

bool HttpPostSoap(std::uint32_t address, std::uint16_t port, const std::u16string& path,
                  const std::string& body, std::size_t maxBytes, std::uint32_t timeoutMs,
                  std::vector<std::uint8_t>& response) {
    auto& s = TheState();
    doubles::HttpAnswer answer;
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.settings.posts.push_back({address, port, path, body, maxBytes, timeoutMs});
        auto found = s.settings.http.find(address);
        if (found != s.settings.http.end()) {
            answer = found->second;
            known = true;
        }
        ++s.settings.posting;
        if (s.settings.posting > s.settings.mostPosting)
            s.settings.mostPosting = s.settings.posting;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(answer.holdMs));
    {
        std::lock_guard<std::mutex> guard(s.lock);
        --s.settings.posting;
    }
    if (!known || answer.fails || answer.body.size() > maxBytes) return false;
    response.assign(answer.body.begin(), answer.body.end());
    return true;
}

void RandomBytes(std::uint8_t* bytes, std::size_t count) {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    for (std::size_t i = 0; i < count; ++i) {
        s.random = s.random * 1103515245u + 12345u;
        bytes[i] = static_cast<std::uint8_t>(s.random >> 16);
    }
}

std::uint32_t Milliseconds() {
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.settings.clock;
}

void SleepMs(std::uint32_t ms) {
    {
        auto& s = TheState();
        std::lock_guard<std::mutex> guard(s.lock);
        s.settings.clock += ms;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool StartWorker(util::Task work) {
    // A worker still running when the tests end posts to the window and notes
    // in the journal: it ends before they go.
    static const int joinAtExit = std::atexit([] {
        doubles::ReleaseWorkers();
        doubles::JoinWorkers();
    });
    (void)joinAtExit;
    auto& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.settings.workers;
    s.threads.emplace_back([work = std::move(work)]() mutable {
        auto& state = TheState();
        {
            std::unique_lock<std::mutex> wait(state.lock);
            state.released.wait(
                wait, [&] { return !state.settings.holdWorkers || state.releasedWorkers; });
        }
        work.Run();
    });
    return true;
}

}  // namespace platform

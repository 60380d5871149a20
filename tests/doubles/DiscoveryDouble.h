// The WS-Discovery platform in memory: interfaces, sockets on a virtual clock,
// HTTP answers by address, and workers on real threads. Set it up before the
// code runs and read it after JoinWorkers(); the double locks itself meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace doubles {

struct Datagram {
    std::uint32_t sender = 0;
    std::string bytes;
    std::uint32_t afterMs = 0;  // on the virtual clock, after the datagram that caused it
};

struct SentDatagram {
    std::uint32_t interfaceAddress, address;
    std::uint16_t port;
    std::string bytes;
    std::uint32_t at;  // virtual clock
};

struct HttpAnswer {
    std::string body;
    bool fails = false;
    std::uint32_t holdMs = 0;  // real time the request takes
};

struct HttpCall {
    std::uint32_t address;
    std::uint16_t port;
    std::u16string path;
    std::string body;
    std::size_t maxBytes;
    std::uint32_t timeoutMs;
};

struct DiscoverySettings {
    std::vector<std::uint32_t> interfaces;
    std::vector<std::uint32_t> cannotOpen;  // interfaces whose socket fails
    // What arrives on the socket of interfaceAddress after it sends bytes.
    std::function<std::vector<Datagram>(std::uint32_t interfaceAddress, const std::string& bytes)>
        answer;
    std::map<std::uint32_t, HttpAnswer> http;  // by address; others fail
    bool holdWorkers = false;                  // workers wait for ReleaseWorkers()

    std::vector<SentDatagram> sent;
    std::vector<HttpCall> posts;
    int socketsOpen = 0, socketsOpened = 0;
    std::uint32_t closedAt = 0;  // the clock when the last socket was closed
    int posting = 0, mostPosting = 0;
    int workers = 0;
    std::uint32_t clock = 0;
};
DiscoverySettings& Discovery();

void ReleaseWorkers();
// Waits for every worker started so far, and those they start.
void JoinWorkers();
// Resets the double; joins the workers first.
void ResetDiscovery();

// Releases the workers, waits for them and runs what they posted, until the
// tasks start no more workers: the end of every read and discovery under way.
void Settle();

// The toolkit's tasks posted to the window: how many wait, and running them
// on the calling thread as the window's loop would.
int PostedTasks();
// At most the first most of them when most >= 0.
int RunPosted(int most = -1);
void DropPosted();

// The text between <wsa:MessageID> and its end in a message we sent.
std::string MessageIdIn(const std::string& message);

}  // namespace doubles

// The WS-Discovery search: a probe on every interface, each answer taken once,
// a resolve where one is needed, then metadata requests on workers.
#include "network/DiscoverySearch.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "network/HashIndex.h"
#include "network/DiscoveryMessages.h"
#include "platform/DiscoverySockets.h"
#include "platform/Registry.h"
#include "settings/Policy.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsKey.h"

namespace {

std::u16string NewMessageId() {
    std::uint8_t random[16];
    platform::RandomBytes(random, sizeof random);
    return MessageIdFrom(random);
}

// Metadata requests on workers of their own, no more than the limit at once.
// It lives until the last of them has ended.
class Requests {
public:
    Requests(const DiscoveryTimes& times, util::FunctionRef<bool()> stopped,
             util::FunctionRef<void(const std::u16string&)> found)
        : times_(times), stopped_(stopped), found_(found) {}

    void Add(const EndpointMatch& match) { matches_.push_back(match); }

    // Starts what the limit allows.
    void Start() {
        while (Waiting() && running_.load() < times_.maxRequests) {
            ++running_;
            if (!platform::StartWorker([this, match = matches_[next_]] {
                    Ask(match);
                    --running_;
                })) {
                --running_;
            }
            ++next_;
        }
    }

    bool Waiting() const { return next_ < matches_.size(); }
    bool Running() const { return running_.load() != 0; }

private:
    void Ask(const EndpointMatch& match) const {
        std::vector<std::uint8_t> answer;
        if (!platform::HttpPostSoap(match.address, match.port, match.path,
                                    MetadataRequest(match.endpoint, NewMessageId()),
                                    MaxMetadataBytes, times_.httpTimeoutMs, answer)) {
            return;
        }
        const std::u16string name = ReadMetadataName(answer.data(), answer.size());
        if (!name.empty() && !stopped_()) found_(name);
    }

    const DiscoveryTimes& times_;
    util::FunctionRef<bool()> stopped_;
    util::FunctionRef<void(const std::u16string&)> found_;
    std::vector<EndpointMatch> matches_;  // every computer to ask, in order
    std::size_t next_ = 0;                // the first not yet asked
    std::atomic<int> running_{0};
};

// The computers one discovery has taken: each endpoint once, one from each
// sending address, so that a host claiming many endpoints counts as one, and
// no more than the most in all.
class Taken {
public:
    explicit Taken(std::size_t most) : most_(most) {}

    // Takes the computer endpoint that sender names, if it is one to take.
    bool Take(const std::u16string& endpoint, std::uint32_t sender) {
        const std::uint32_t endpointHash = HashOf(endpoint), senderHash = HashOf(sender);
        if (computers_.size() >= most_ || Find(endpoint, endpointHash) >= 0 ||
            bySender_.Find(senderHash, [&](int i) { return computers_[i].sender == sender; }) >= 0) {
            return false;
        }
        byEndpoint_.Add(endpointHash, computers_.size());
        bySender_.Add(senderHash, computers_.size());
        computers_.push_back({endpoint, sender, {}});
        return true;
    }

    // The computer taken last waits for the answer to the Resolve messageId.
    void Resolving(const std::u16string& messageId) { computers_.back().resolve = messageId; }

    // Whether endpoint waits for the answer to the Resolve relatesTo, and sender
    // is the host that answered the probe for it; it waits no more.
    bool Resolved(const std::u16string& endpoint, const std::u16string& relatesTo,
                  std::uint32_t sender) {
        const int i = Find(endpoint, HashOf(endpoint));
        if (i < 0 || computers_[i].resolve.empty() || computers_[i].resolve != relatesTo ||
            computers_[i].sender != sender) {
            return false;
        }
        computers_[i].resolve.clear();
        return true;
    }

private:
    struct Computer {
        std::u16string endpoint;
        std::uint32_t sender;
        std::u16string resolve;  // the MessageID of the Resolve it waits for; empty: none
    };

    int Find(const std::u16string& endpoint, std::uint32_t hash) const {
        return byEndpoint_.Find(hash, [&](int i) { return computers_[i].endpoint == endpoint; });
    }

    std::size_t most_;
    std::vector<Computer> computers_;
    HashIndex byEndpoint_, bySender_;
};

void SendProbe(const std::vector<platform::UdpSocket>& sockets, const std::string& probe) {
    for (platform::UdpSocket s : sockets) {
        platform::SendDatagram(s, DiscoveryGroup, DiscoveryPort, probe);
    }
}

constexpr std::uint32_t PollMs = 10;

}  // namespace

bool RunDiscovery(const DiscoveryTimes& times, util::FunctionRef<bool()> stopped,
                  util::FunctionRef<void(const std::u16string&)> found) {
    if (stopped()) return false;
    std::vector<platform::UdpSocket> sockets;
    for (std::uint32_t address : platform::UpInterfaceAddresses()) {
        const platform::UdpSocket s = platform::OpenMulticastSocket(address);
        if (s != platform::NoSocket) sockets.push_back(s);
    }
    if (sockets.empty()) return false;

    const std::u16string messageId = NewMessageId();
    const std::string probe = ProbeMessage(messageId);
    std::uint8_t random = 0;
    platform::RandomBytes(&random, 1);
    const std::uint32_t span = times.resendMaxMs - times.resendMinMs + 1;
    const std::uint32_t resendAfter = times.resendMinMs + random % span;

    Requests requests(times, stopped, found);
    Taken taken(times.maxComputers);
    bool answered = false;
    std::vector<std::uint8_t> datagram;
    const std::uint32_t start = platform::Milliseconds();
    SendProbe(sockets, probe);
    bool resent = false;
    while (!stopped()) {
        const std::uint32_t elapsed = platform::Milliseconds() - start;
        if (elapsed >= times.listenMs) break;
        if (!resent && elapsed >= resendAfter) {
            SendProbe(sockets, probe);
            resent = true;
        }
        requests.Start();
        std::uint32_t wait = times.listenMs - elapsed;
        if (!resent) wait = std::min(wait, resendAfter - elapsed);
        if (requests.Waiting()) wait = std::min(wait, PollMs);
        const int ready = platform::WaitForDatagram(sockets, std::max<std::uint32_t>(wait, 1));
        std::uint32_t sender = 0;
        if (ready < 0 || !platform::ReceiveDatagram(sockets[ready], datagram, sender)) continue;
        const DiscoveryAnswer answer = ReadDiscoveryAnswer(datagram.data(), datagram.size(), sender);
        if (answer.kind == DiscoveryAnswer::ProbeMatches && answer.relatesTo == messageId) {
            for (const EndpointMatch& match : answer.matches) {
                if (!match.computer) continue;
                answered = true;
                // XAddrs that all point elsewhere than their sender are not followed.
                if (match.address == 0 && match.listsAddresses) continue;
                if (!taken.Take(match.endpoint, sender)) continue;
                if (match.address != 0) {
                    requests.Add(match);
                    continue;
                }
                // Without XAddrs, it says where its metadata is only when resolved.
                const std::u16string resolveId = NewMessageId();
                taken.Resolving(resolveId);
                platform::SendDatagram(sockets[ready], DiscoveryGroup, DiscoveryPort,
                                       ResolveMessage(match.endpoint, resolveId));
            }
        } else if (answer.kind == DiscoveryAnswer::ResolveMatches) {
            for (const EndpointMatch& match : answer.matches) {
                if (match.address != 0 && taken.Resolved(match.endpoint, answer.relatesTo, sender)) {
                    requests.Add(match);
                }
            }
        }
    }
    for (platform::UdpSocket s : sockets) platform::CloseSocket(s);
    // The running requests use stopped, found and requests: they end before this returns.
    for (;;) {
        if (!stopped()) requests.Start();
        if (!requests.Running() && (stopped() || !requests.Waiting())) return answered;
        platform::SleepMs(PollMs);
    }
}

bool DiscoveryAllowed() {
    std::uint32_t policy = 0;
    switch (ReadPolicyNumber(PolicyRoot, PolicyDiscoveryKey, PolicyWsDiscoveryValue, policy)) {
    case PolicyValue::Read: return policy != 0;
    case PolicyValue::Malformed: return false;
    case PolicyValue::Absent: break;
    }
    std::int32_t value = 1;
    ReadDwordAt(platform::HkeyCurrentUser, SettingsKey(u"Discovery"), u"WSDiscovery", value);
    return value != 0;
}

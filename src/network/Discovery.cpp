#include "network/Discovery.h"

#include <algorithm>
#include <atomic>

#include "app/Form1.h"
#include "network/ComputerList.h"
#include "network/WsDiscovery.h"
#include "platform/Discovery.h"
#include "platform/Registry.h"
#include "platform/Text.h"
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
    Requests(const DiscoveryTimes& times, const DiscoveryCalls& calls)
        : times_(times), calls_(calls) {}

    // Whether the computer of endpoint was added before.
    bool Known(const std::u16string& endpoint) const {
        for (const ProbeMatch& m : matches_) {
            if (m.endpoint == endpoint) return true;
        }
        return false;
    }
    void Add(const ProbeMatch& match) { matches_.push_back(match); }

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
    void Ask(const ProbeMatch& match) const {
        std::vector<std::uint8_t> answer;
        if (!platform::HttpPostSoap(match.address, match.port, match.path,
                                    MetadataRequest(match.endpoint, NewMessageId()),
                                    MaxMetadataBytes, times_.httpTimeoutMs, answer)) {
            return;
        }
        const std::u16string name = ReadMetadataName(answer.data(), answer.size());
        if (!name.empty() && !calls_.stopped(calls_.context)) calls_.found(calls_.context, name);
    }

    const DiscoveryTimes& times_;
    const DiscoveryCalls& calls_;
    std::vector<ProbeMatch> matches_;  // every computer that answered, in order
    std::size_t next_ = 0;             // the first not yet asked
    std::atomic<int> running_{0};
};

void SendProbe(const std::vector<platform::UdpSocket>& sockets, const std::string& probe) {
    for (platform::UdpSocket s : sockets) {
        platform::SendDatagram(s, DiscoveryGroup, DiscoveryPort, probe);
    }
}

constexpr std::uint32_t PollMs = 10;

}  // namespace

void RunDiscovery(const DiscoveryTimes& times, const DiscoveryCalls& calls) {
    const auto stopped = [&calls] { return calls.stopped(calls.context); };
    if (stopped()) return;
    std::vector<platform::UdpSocket> sockets;
    for (std::uint32_t address : platform::UpInterfaceAddresses()) {
        const platform::UdpSocket s = platform::OpenMulticastSocket(address);
        if (s != platform::NoSocket) sockets.push_back(s);
    }
    if (sockets.empty()) return;

    const std::u16string messageId = NewMessageId();
    const std::string probe = ProbeMessage(messageId);
    std::uint8_t random = 0;
    platform::RandomBytes(&random, 1);
    const std::uint32_t span = times.resendMaxMs - times.resendMinMs + 1;
    const std::uint32_t resendAfter = times.resendMinMs + random % span;

    Requests requests(times, calls);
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
        for (const ProbeMatch& match :
             ReadProbeMatches(datagram.data(), datagram.size(), messageId, sender)) {
            if (!requests.Known(match.endpoint)) requests.Add(match);
        }
    }
    for (platform::UdpSocket s : sockets) platform::CloseSocket(s);
    // The running requests use calls and requests: they end before this returns.
    for (;;) {
        if (!stopped()) requests.Start();
        if (!requests.Running() && (stopped() || !requests.Waiting())) return;
        platform::SleepMs(PollMs);
    }
}

bool DiscoveryAllowed() {
    const std::u16string path = SettingsKey(u"Discovery");
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExW(platform::HkeyCurrentUser, path.c_str(), 0, platform::KeyRead,
                                &key) != 0) {
        return true;
    }
    std::int32_t value = 1;
    const bool never = ReadDwordValue(key, u"WSDiscovery", value) && value == 0;
    platform::RegCloseKey(key);
    return !never;
}

namespace {

// The generation of the discovery that may still report; any other stops.
std::atomic<std::uint32_t> Current{0};

void AddDiscoveredComputer(Form1& form, std::uint32_t generation, const std::u16string& name) {
    if (generation != form.discovery.generation) return;
    if (!form.network.NetResources) {
        form.network.NetResources.emplace();
        form.discovery.madeTable = true;
    }
    for (const NetResourceEntry& row : *form.network.NetResources) {
        if (LastPathPart(row.RemoteName) == name) return;
    }
    AddServerRow(*form.network.NetResources, name);
    ++form.discovery.rows;
    form.List1.AddItem(name);
}

}  // namespace

void StartDiscovery(Form1& form) {
    StopDiscovery(form);
    if (!DiscoveryAllowed()) return;
    const std::uint32_t generation = form.discovery.generation;
    const ui::NativeHandle window = form.window.Handle();
    Form1* target = &form;
    const DiscoveryTimes times = form.discovery.times;
    platform::StartWorker([times, window, target, generation] {
        RunDiscovery(
            times, [generation] { return Current.load() != generation; },
            [&](const std::u16string& name) {
                ui::PostToWindow(window, [target, generation, name] {
                    AddDiscoveredComputer(*target, generation, name);
                });
            });
    });
}

void StopDiscovery(Form1& form) {
    DiscoveryRecords& d = form.discovery;
    d.generation = ++Current;
    NetResourceTable& table = form.network.NetResources;
    if (table && d.rows <= table->size()) table->erase(table->end() - d.rows, table->end());
    if (d.madeTable && table && table->empty()) table.reset();
    d.rows = 0;
    d.madeTable = false;
}

bool ListsAnyComputer(const Form1& form) {
    if (!form.network.NetResources) return false;
    for (const NetResourceEntry& row : *form.network.NetResources) {
        if (!LastPathPart(row.RemoteName).empty()) return true;
    }
    return false;
}

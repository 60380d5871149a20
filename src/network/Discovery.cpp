#include "network/Discovery.h"

#include <algorithm>
#include <cstring>

#include "app/Form1.h"
#include "network/ComputerList.h"
#include "network/WsDiscovery.h"
#include "platform/Discovery.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

using Found = std::function<void(const std::u16string&)>;
using Stop = std::function<bool()>;

std::u16string NewMessageId() {
    std::uint8_t random[16];
    platform::RandomBytes(random, sizeof random);
    return MessageIdFrom(random);
}

void AskName(const ProbeMatch& match, std::uint32_t timeoutMs, const Stop& stop,
             const Found& found) {
    std::vector<std::uint8_t> answer;
    if (!platform::HttpPostSoap(match.address, match.port, match.path,
                                MetadataRequest(match.endpoint, NewMessageId()), MaxMetadataBytes,
                                timeoutMs, answer)) {
        return;
    }
    const std::u16string name = ReadMetadataName(answer.data(), answer.size());
    if (!name.empty() && !stop()) found(name);
}

// Metadata requests on workers of their own, no more than the limit at once.
class Requests {
public:
    Requests(const DiscoveryTimes& times, const Stop& stop, const Found& found)
        : limit_(times.maxRequests), shared_(new Shared{stop, found, times.httpTimeoutMs, {0}}) {}

    void Add(const ProbeMatch& match) { waiting_.push_back(match); }

    // Starts what the limit allows.
    void Start() {
        while (!waiting_.empty() && shared_->running.load() < limit_) {
            ProbeMatch match = waiting_.front();
            waiting_.erase(waiting_.begin());
            ++shared_->running;
            auto shared = shared_;
            if (!platform::StartWorker([match, shared] {
                    AskName(match, shared->timeoutMs, shared->stop, shared->found);
                    --shared->running;
                })) {
                --shared_->running;
            }
        }
    }

    bool Done() const { return waiting_.empty() && shared_->running.load() == 0; }
    bool Waiting() const { return !waiting_.empty(); }

private:
    // What the workers share with the loop; it outlives both.
    struct Shared {
        Stop stop;
        Found found;
        std::uint32_t timeoutMs;
        std::atomic<int> running;
    };
    int limit_;
    std::shared_ptr<Shared> shared_;
    std::vector<ProbeMatch> waiting_;
};

void SendProbe(const std::vector<platform::UdpSocket>& sockets, const std::string& probe) {
    for (platform::UdpSocket s : sockets) {
        platform::SendDatagram(s, DiscoveryGroup, DiscoveryPort, probe);
    }
}

constexpr std::uint32_t PollMs = 10;

}  // namespace

void RunDiscovery(const DiscoveryTimes& times, const Stop& stop, const Found& found) {
    if (stop()) return;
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

    Requests requests(times, stop, found);
    std::vector<std::u16string> endpoints;
    std::vector<std::uint8_t> datagram;
    const std::uint32_t start = platform::Milliseconds();
    SendProbe(sockets, probe);
    bool resent = false;
    while (!stop()) {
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
            if (std::find(endpoints.begin(), endpoints.end(), match.endpoint) != endpoints.end())
                continue;
            endpoints.push_back(match.endpoint);
            requests.Add(match);
        }
    }
    for (platform::UdpSocket s : sockets) platform::CloseSocket(s);
    while (!stop() && !requests.Done()) {
        requests.Start();
        platform::SleepMs(PollMs);
    }
}

bool DiscoveryAllowed() {
    const std::u16string path = u"Software\\" + ui::ExeBaseName() + u"\\Discovery";
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExW(platform::HkeyCurrentUser, path.c_str(), 0, platform::KeyRead,
                                &key) != 0) {
        return true;
    }
    std::uint8_t data[4] = {1, 0, 0, 0};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof data;
    const bool read =
        platform::RegQueryValueExW(key, u"WSDiscovery", nullptr, &type, data, &size) == 0;
    platform::RegCloseKey(key);
    std::uint32_t value = 1;
    std::memcpy(&value, data, sizeof value);
    return !(read && type == platform::RegDword && size == sizeof value && value == 0);
}

namespace {

void AddDiscoveredComputer(Form1& form, std::uint32_t generation, const std::u16string& name) {
    if (generation != form.discovery.generation) return;
    if (!form.network.NetResources) {
        form.network.NetResources.emplace();
        form.discovery.madeTable = true;
    }
    for (const NetResourceEntry& row : *form.network.NetResources) {
        if (LastPathPart(row.RemoteName) == name) return;
    }
    NetResourceEntry row;
    row.Scope = 2;        // globally on the network
    row.DisplayType = 2;  // a server
    row.Usage = 2;        // a container
    row.RemoteName = u"\\\\" + name;
    form.network.NetResources->push_back(row);
    ++form.discovery.rows;
    form.List1.AddItem(name);
}

}  // namespace

void StartDiscovery(Form1& form) {
    StopDiscovery(form);
    if (!DiscoveryAllowed()) return;
    std::shared_ptr<std::atomic<bool>> stop(new std::atomic<bool>(false));
    form.discovery.stop = stop;
    const std::uint32_t generation = form.discovery.generation;
    const ui::NativeHandle window = form.window.Handle();
    Form1* target = &form;
    Found found = [window, target, generation](const std::u16string& name) {
        ui::PostToWindow(window, [target, generation, name] {
            AddDiscoveredComputer(*target, generation, name);
        });
    };
    const DiscoveryTimes times = form.discovery.times;
    platform::StartWorker([times, stop, found] {
        const Stop stopped = [stop] { return stop->load(); };
        RunDiscovery(times, stopped, found);
    });
}

void StopDiscovery(Form1& form) {
    DiscoveryRecords& d = form.discovery;
    if (d.stop) d.stop->store(true);
    d.stop.reset();
    ++d.generation;
    NetResourceTable& table = form.network.NetResources;
    if (table && d.rows <= table->size()) table->resize(table->size() - d.rows);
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

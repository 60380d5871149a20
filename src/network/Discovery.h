// Finding the computers of a workgroup by WS-Discovery, when nothing else
// lists any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DiscoveryTimes {
    std::uint32_t resendMinMs = 50, resendMaxMs = 250;  // the probe goes out again once
    std::uint32_t listenMs = 3000;
    std::uint32_t httpTimeoutMs = 2000;
    int maxRequests = 32;  // metadata requests at once
    std::size_t maxComputers = 4096;  // one discovery takes, whoever claims to be one
};

// What a discovery asks and tells, from any thread.
struct DiscoveryCalls {
    bool (*stopped)(void* context);
    void (*found)(void* context, const std::u16string& name);
    void* context;
};

// Probes every interface and listens for the listening time. Each computer
// that answers is taken once: one a sending address, a new endpoint each, at
// most maxComputers. One that does not say where its metadata is
// gets a Resolve; then each is asked for its name, and found is called for each
// name. Returns, once listening is over and every request has ended, whether
// any computer answered the probe. Once stopped says so, it listens no more,
// starts no request and waits only for those running.
bool RunDiscovery(const DiscoveryTimes& times, const DiscoveryCalls& calls);

// The same with stop() and found(name) callables.
template <class Stop, class Found>
bool RunDiscovery(const DiscoveryTimes& times, const Stop& stop, const Found& found) {
    struct Both {
        const Stop& stop;
        const Found& found;
    } both{stop, found};
    return RunDiscovery(times,
                        DiscoveryCalls{[](void* c) { return static_cast<Both*>(c)->stop(); },
                                       [](void* c, const std::u16string& name) {
                                           static_cast<Both*>(c)->found(name);
                                       },
                                       &both});
}

// Whether to probe: the REG_DWORD WSDiscovery of the policy
// (HKLM\Software\Policies\pellwyn\Discovery) when it has one, else the
// user's own (HKCU\Software\<exe base name>\Discovery); 0 means never.
bool DiscoveryAllowed();

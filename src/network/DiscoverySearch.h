// Finding the computers of a workgroup by WS-Discovery, when nothing else
// lists any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/Callable.h"

struct DiscoveryTimes {
    std::uint32_t resendMinMs = 50, resendMaxMs = 250;  // the probe goes out again once
    std::uint32_t listenMs = 3000;
    std::uint32_t httpTimeoutMs = 2000;
    int maxRequests = 32;  // metadata requests at once
    std::size_t maxComputers = 4096;  // one discovery takes, whoever claims to be one
};

// Probes every interface and listens for the listening time. Each computer
// that answers is taken once: one a sending address, a new endpoint each, at
// most maxComputers. One that does not say where its metadata is
// gets a Resolve; then each is asked for its name, and found(name) is called
// for each name. Returns, once listening is over and every request has ended,
// whether any computer answered the probe. Once stopped() says so, it listens
// no more, starts no request and waits only for those running. Both are
// called from any thread.
bool RunDiscovery(const DiscoveryTimes& times, util::FunctionRef<bool()> stopped,
                  util::FunctionRef<void(const std::u16string& name)> found);

// Whether to probe: the REG_DWORD WSDiscovery of the policy
// (HKLM\Software\Policies\pellwyn\Discovery) when it has one, else the
// user's own (HKCU\Software\<exe base name>\Discovery); 0 means never.
bool DiscoveryAllowed();

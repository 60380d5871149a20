// Finding the computers of a workgroup by WS-Discovery, when nothing else
// lists any.
#pragma once

#include <cstdint>
#include <string>

struct Form1;

struct DiscoveryTimes {
    std::uint32_t resendMinMs = 50, resendMaxMs = 250;  // the probe goes out again once
    std::uint32_t listenMs = 3000;
    std::uint32_t httpTimeoutMs = 2000;
    int maxRequests = 32;  // metadata requests at once
};

// What a discovery asks and tells, from any thread.
struct DiscoveryCalls {
    bool (*stopped)(void* context);
    void (*found)(void* context, const std::u16string& name);
    void* context;
};

// Probes every interface, reads the matches for the listening window and asks
// each new computer for its name; found is called for each name. Returns when
// listening is over and every request has ended; once stopped says so, it
// listens no more, starts no request and waits only for those running.
void RunDiscovery(const DiscoveryTimes& times, const DiscoveryCalls& calls);

// The same with stop() and found(name) callables.
template <class Stop, class Found>
void RunDiscovery(const DiscoveryTimes& times, const Stop& stop, const Found& found) {
    struct Both {
        const Stop& stop;
        const Found& found;
    } both{stop, found};
    RunDiscovery(times, DiscoveryCalls{[](void* c) { return static_cast<Both*>(c)->stop(); },
                                       [](void* c, const std::u16string& name) {
                                           static_cast<Both*>(c)->found(name);
                                       },
                                       &both});
}

struct DiscoveryRecords {
    std::uint32_t generation = 0;  // of the discovery whose names count
    std::size_t rows = 0;          // NetResources rows it added, at the end
    bool madeTable = false;        // NetResources was never filled before it
    DiscoveryTimes times;
};

// HKCU\Software\<exe base name>\Discovery, WSDiscovery: 0 means never probe.
bool DiscoveryAllowed();

// Starts a discovery off the window's thread, ending one still running; its
// names join NetResources and List1 as they come. One discovery runs at a time
// in the program, as it has one window.
void StartDiscovery(Form1& form);
// Ends a running discovery; names it still finds are dropped, and the rows it
// added leave NetResources (List1 keeps them until it is filled again).
void StopDiscovery(Form1& form);
// Whether the table lists any computer.
bool ListsAnyComputer(const Form1& form);

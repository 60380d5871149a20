// What another computer may send in answer to a probe.
#include <cstddef>
#include <cstdint>

#include "network/WsDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The corpus answers this probe from 10.77.0.11, so the fuzzer reaches the matches.
    static const std::u16string id = u"urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5";
    for (const ProbeMatch& m : ReadProbeMatches(data, size, id, 0x0A4D000Bu)) {
        if (m.endpoint.empty() || m.address != 0x0A4D000Bu || m.path.empty() || m.path[0] != u'/')
            __builtin_trap();
        (void)MetadataRequest(m.endpoint, id);
    }
    return 0;
}

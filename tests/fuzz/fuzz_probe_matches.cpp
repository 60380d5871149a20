// What another computer may send in answer to a probe or a resolve.
#include <cstddef>
#include <cstdint>

#include "network/DiscoveryMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The corpus answers from 10.77.0.11, so the fuzzer reaches the matches.
    constexpr std::uint32_t sender = 0x0A4D000Bu;
    const DiscoveryAnswer answer = ReadDiscoveryAnswer(data, size, sender);
    if (answer.kind == DiscoveryAnswer::None && (!answer.matches.empty() || !answer.relatesTo.empty()))
        __builtin_trap();
    for (const EndpointMatch& m : answer.matches) {
        if (m.endpoint.empty() || m.endpoint.size() > 512) __builtin_trap();
        if (m.address != 0 && (m.address != sender || !m.listsAddresses || m.path.empty() ||
                               m.path[0] != u'/' || m.port == 0))
            __builtin_trap();
        (void)MetadataRequest(m.endpoint, answer.relatesTo);
        (void)ResolveMessage(m.endpoint, answer.relatesTo);
    }
    return 0;
}

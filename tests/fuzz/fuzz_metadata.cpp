// What another computer may answer to the request for its metadata.
#include <cstddef>
#include <cstdint>

#include "network/DiscoveryMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string name = ReadMetadataName(data, size);
    for (char16_t c : name) {
        if (c < 0x20 || c == u'/' || c == u'\\') __builtin_trap();
    }
    if (name.size() > 255) __builtin_trap();
    return 0;
}

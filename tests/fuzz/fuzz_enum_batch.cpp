// The network enumeration against a network browser that answers whatever
// the input says: any result (0, 234, 259 or another) in any order, any count,
// any needed size, buffer bytes of any kind, and record pointers that are
// null, inside the buffer (texts without NUL up to its end), just past it, in
// another block or left as whatever bytes the input put there.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "network/NetworkEnumeration.h"

namespace {

FuzzedDataProvider* input = nullptr;
std::set<void*> blocks;            // buffers handed out and not yet freed
std::uint32_t allocationsLeft = 0; // GlobalAlloc fails when this reaches 0
int open = 0;
char foreign[64] = "a text in some other block";

constexpr std::size_t PointerAt[4] = {
    offsetof(platform::NetResourceA, lpLocalName), offsetof(platform::NetResourceA, lpRemoteName),
    offsetof(platform::NetResourceA, lpComment), offsetof(platform::NetResourceA, lpProvider)};

std::uint32_t Answer() {
    switch (input->ConsumeIntegralInRange<int>(0, 7)) {
    case 0: case 1: case 2: case 3: return 0;
    case 4: return 234;
    case 5: return 259;
    default: return input->ConsumeIntegral<std::uint32_t>();
    }
}

void PlacePointers(char* buffer, std::uint32_t size, std::uint32_t count) {
    const std::size_t stride = sizeof(platform::NetResourceA);
    const std::size_t records = std::min<std::size_t>(count, size / stride);
    for (std::size_t i = 0; i < records && input->remaining_bytes() > 0; ++i) {
        for (std::size_t field : PointerAt) {
            const char* to = nullptr;
            switch (input->ConsumeIntegralInRange<int>(0, 4)) {
            case 0: continue;   // the input's own bytes
            case 1: to = nullptr; break;
            case 2: to = buffer + input->ConsumeIntegralInRange<std::uint32_t>(0, size - 1); break;
            case 3: to = buffer + size; break;
            default: to = foreign; break;
            }
            std::memcpy(buffer + stride * i + field, &to, sizeof to);
        }
    }
}

}  // namespace

namespace platform {

std::uint32_t WNetOpenEnumA(std::uint32_t, std::uint32_t, std::uint32_t, const NetResourceA*,
                            EnumHandle* handle) {
    if (input->ConsumeIntegral<std::uint8_t>() == 0xFF) return 1222;
    ++open;
    *handle = 1;
    return 0;
}

std::uint32_t WNetEnumResourceA(EnumHandle, std::uint32_t* count, void* buffer,
                                std::uint32_t* size) {
    if (blocks.count(buffer) == 0) __builtin_trap();   // not a live buffer
    if (input->remaining_bytes() == 0) return NoMoreItems;
    const std::uint32_t answer = Answer();
    *count = input->ConsumeBool() ? input->ConsumeIntegralInRange<std::uint32_t>(0, 1100)
                                  : input->ConsumeIntegral<std::uint32_t>();
    const std::uint32_t room = *size;
    if (answer == 234) {
        // Now and then a size beyond all reason; mostly one a record could need.
        *size = input->ConsumeIntegralInRange<int>(0, 15) == 0
                    ? input->ConsumeIntegral<std::uint32_t>()
                    : input->ConsumeIntegralInRange<std::uint32_t>(0, 0x20000);
        return answer;
    }
    char* bytes = static_cast<char*>(buffer);
    const std::size_t length = input->ConsumeIntegralInRange<std::size_t>(0, room);
    const std::vector<std::uint8_t> fill = input->ConsumeBytes<std::uint8_t>(length);
    if (!fill.empty()) std::memcpy(bytes, fill.data(), fill.size());
    if (room > 0) PlacePointers(bytes, room, *count);
    return answer;
}

std::uint32_t WNetCloseEnum(EnumHandle) {
    --open;
    return 0;
}

void* GlobalAlloc(std::uint32_t, std::uint32_t bytes) {
    if (allocationsLeft == 0) return nullptr;
    --allocationsLeft;
    void* block = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (block != nullptr) blocks.insert(block);
    return block;
}

void* GlobalFree(void* memory) {
    if (blocks.erase(memory) != 1) __builtin_trap();   // freed twice, or never handed out
    std::free(memory);
    return nullptr;
}

}  // namespace platform

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    input = &provider;
    allocationsLeft = provider.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    NetworkRecords records;
    if (provider.ConsumeBool()) records.NetResources = std::vector<NetResourceEntry>(1);
    EnumerateNetwork(records);
    // Everything opened is closed and every buffer freed, whatever the answers.
    if (open != 0 || !blocks.empty()) __builtin_trap();
    input = nullptr;
    return 0;
}

// Reading the stored window geometry from a registry that answers whatever
// the input says: any result, type and size for each value, and data bytes
// that the registry writes only into the room it was given.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

#include "settings/PositionRecord.h"

namespace {

FuzzedDataProvider* input = nullptr;
int open = 0;
int queries = 0;
bool allWhole = true;          // every value so far came back as a 4-byte REG_DWORD
std::int32_t answered[4] = {};

std::uint32_t Result() {
    switch (input->ConsumeIntegralInRange<int>(0, 5)) {
    case 0: case 1: case 2: return 0;
    case 3: return 2;     // ERROR_FILE_NOT_FOUND
    case 4: return 234;   // ERROR_MORE_DATA
    default: return input->ConsumeIntegral<std::uint32_t>();
    }
}

}  // namespace

namespace platform {

std::int32_t RegCreateKeyExW(RegKey, const char16_t* path, std::uint32_t, const char16_t*,
                             std::uint32_t, std::uint32_t, const SecurityAttributes*, RegKey* key,
                             std::uint32_t* disposition) {
    if (path == nullptr) __builtin_trap();
    if (input->ConsumeIntegral<std::uint8_t>() == 0xFF) return 5;
    ++open;
    *key = 0x1234;
    *disposition = RegOpenedExistingKey;
    return 0;
}

std::int32_t RegQueryValueExW(RegKey key, const char16_t* name, std::uint32_t*,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
    if (key != 0x1234 || open != 1 || name == nullptr) __builtin_trap();
    const std::uint32_t result = Result();
    const std::uint32_t room = *size;
    *type = input->ConsumeBool() ? RegDword : input->ConsumeIntegralInRange<std::uint32_t>(0, 12);
    *size = input->ConsumeBool() ? 4 : input->ConsumeIntegralInRange<std::uint32_t>(0, 64);
    if (result == 0) {
        const std::uint32_t written = *size < room ? *size : room;
        const std::vector<std::uint8_t> bytes = input->ConsumeBytes<std::uint8_t>(written);
        if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        const bool whole = *type == RegDword && *size == 4 && room >= 4 && data != nullptr;
        if (whole && queries < 4) std::memcpy(&answered[queries], data, 4);
        allWhole = allWhole && whole;
    } else {
        allWhole = false;
    }
    ++queries;
    return static_cast<std::int32_t>(result);
}

// The record is read through a created key; opening one is for other settings.
std::int32_t RegOpenKeyExW(RegKey, const char16_t*, std::uint32_t, std::uint32_t, RegKey*) {
    __builtin_trap();
}

std::int32_t RegSetValueExW(RegKey, const char16_t*, std::uint32_t, std::uint32_t,
                            const std::uint8_t*, std::uint32_t) {
    __builtin_trap();   // reading writes nothing
}

std::int32_t RegCloseKey(RegKey key) {
    if (key != 0x1234) __builtin_trap();
    --open;
    return 0;
}

}  // namespace platform

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    input = &provider;
    open = 0;
    queries = 0;
    allWhole = true;
    const std::optional<WindowGeometry> record =
        ReadPositionRecord(platform::HkeyCurrentUser, u"Software\\pellwyn\\Position");
    if (open != 0) __builtin_trap();   // the key is closed on every path
    // A record comes back exactly when all four values were whole REG_DWORDs.
    const bool expected = queries == 4 && allWhole;
    if (record.has_value() != expected) __builtin_trap();
    if (record && (record->Width != answered[0] || record->Height != answered[1] ||
                   record->Left != answered[2] || record->Top != answered[3])) {
        __builtin_trap();
    }
    input = nullptr;
    return 0;
}

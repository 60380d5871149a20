#include "settings/RegistryValues.h"

#include <cstring>

#include "platform/Text.h"

std::int32_t OpenSettingsKey(platform::RegKey root, const std::u16string& path,
                             std::uint32_t access, platform::RegKey* key,
                             std::uint32_t* disposition) {
    const std::string ansiPath = platform::ToAnsi(path);
    const platform::SecurityAttributes security{};
    return platform::RegCreateKeyExA(root, ansiPath.c_str(), 0, "",
                                     platform::RegOptionNonVolatile, access, &security, key,
                                     disposition);
}

bool ReadDwordValue(platform::RegKey key, const char* name, std::int32_t& value) {
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::uint32_t type = platform::RegDword;
    std::uint32_t size = sizeof data;
    if (platform::RegQueryValueExA(key, name, nullptr, &type, data, &size) != 0) return false;
    if (type != platform::RegDword || size != sizeof data) return false;
    std::memcpy(&value, data, sizeof value);
    return true;
}

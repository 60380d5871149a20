#include "settings/RegistryValues.h"

#include <cstring>

std::int32_t OpenSettingsKey(platform::RegKey root, const std::u16string& path,
                             std::uint32_t access, platform::RegKey* key,
                             std::uint32_t* disposition) {
    const platform::SecurityAttributes security{};
    return platform::RegCreateKeyExW(root, path.c_str(), 0, u"", platform::RegOptionNonVolatile,
                                     access, &security, key, disposition);
}

bool ReadDwordValue(platform::RegKey key, const char16_t* name, std::int32_t& value) {
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::uint32_t type = platform::RegDword;
    std::uint32_t size = sizeof data;
    if (platform::RegQueryValueExW(key, name, nullptr, &type, data, &size) != 0) return false;
    if (type != platform::RegDword || size != sizeof data) return false;
    std::memcpy(&value, data, sizeof value);
    return true;
}

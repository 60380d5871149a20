// Opening the settings key and reading its DWORD and text values.
#include "settings/RegistryValues.h"

#include <cstring>
#include <utility>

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

namespace {

constexpr std::uint32_t MostTextBytes = 0x10000;

bool ReadTextValue(platform::RegKey key, const char16_t* name, std::u16string& text) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (platform::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 ||
        type != platform::RegSz || size > MostTextBytes) {
        return false;
    }
    // One unit more than asked for: room for an odd last byte.
    std::u16string read(size / 2 + 1, u'\0');
    if (platform::RegQueryValueExW(key, name, nullptr, &type,
                                   reinterpret_cast<std::uint8_t*>(&read[0]), &size) != 0 ||
        type != platform::RegSz) {
        return false;
    }
    // Whole units up to the first NUL, if the value has one.
    std::size_t length = 0;
    while (length < size / 2 && read[length] != u'\0') ++length;
    read.resize(length);
    text = std::move(read);
    return true;
}

// Calls read(key) on root\path opened for reading; false when it cannot be opened.
template <class Read>
bool WithKey(platform::RegKey root, const std::u16string& path, const Read& read) {
    platform::RegKey key = 0;
    if (platform::RegOpenKeyExW(root, path.c_str(), 0, platform::KeyRead, &key) != 0) return false;
    const bool found = read(key);
    platform::RegCloseKey(key);
    return found;
}

}  // namespace

bool ReadDwordAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                 std::int32_t& value) {
    return WithKey(root, path, [&](platform::RegKey key) { return ReadDwordValue(key, name, value); });
}

bool ReadTextAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                std::u16string& text) {
    return WithKey(root, path, [&](platform::RegKey key) { return ReadTextValue(key, name, text); });
}

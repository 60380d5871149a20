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
constexpr std::int32_t NotFound = 2;

bool IsText(std::uint32_t type) { return type == platform::RegSz || type == platform::RegExpandSz; }

bool ReadTextValue(platform::RegKey key, const char16_t* name, std::u16string& text,
                   bool expandable = false) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (platform::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 ||
        !(type == platform::RegSz || (expandable && IsText(type))) || size > MostTextBytes) {
        return false;
    }
    // One unit more than asked for: room for an odd last byte.
    std::u16string read(size / 2 + 1, u'\0');
    if (platform::RegQueryValueExW(key, name, nullptr, &type,
                                   reinterpret_cast<std::uint8_t*>(&read[0]), &size) != 0 ||
        !(type == platform::RegSz || (expandable && IsText(type)))) {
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

// Calls read(key) on root\path when the value name is there at all.
template <class Read>
PolicyValue WithPolicyValue(platform::RegKey root, const std::u16string& path,
                            const char16_t* name, const Read& read) {
    platform::RegKey key = 0;
    const std::int32_t opened = platform::RegOpenKeyExW(root, path.c_str(), 0, platform::KeyRead, &key);
    if (opened != 0) return opened == NotFound ? PolicyValue::Absent : PolicyValue::Malformed;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const std::int32_t queried = platform::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    PolicyValue found = PolicyValue::Absent;
    if (queried != NotFound) {
        found = queried == 0 && read(key, type, size) ? PolicyValue::Read : PolicyValue::Malformed;
    }
    platform::RegCloseKey(key);
    return found;
}

bool Digits(const std::u16string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    if (number > 0xFFFFFFFFu) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

}  // namespace

PolicyValue ReadPolicyNumber(platform::RegKey root, const std::u16string& path,
                             const char16_t* name, std::uint32_t& value) {
    return WithPolicyValue(root, path, name, [&](platform::RegKey key, std::uint32_t type,
                                                 std::uint32_t size) {
        if (IsText(type)) {
            std::u16string text;
            return ReadTextValue(key, name, text, true) && Digits(text, value);
        }
        if (!((type == platform::RegDword && size == 4) || (type == platform::RegQword && size == 8))) {
            return false;
        }
        std::uint8_t data[8] = {};
        if (platform::RegQueryValueExW(key, name, nullptr, &type, data, &size) != 0) return false;
        for (std::uint32_t i = 4; i < size; ++i) {
            if (data[i] != 0) return false;
        }
        std::memcpy(&value, data, sizeof value);
        return true;
    });
}

PolicyValue ReadPolicyText(platform::RegKey root, const std::u16string& path,
                           const char16_t* name, std::u16string& text) {
    return WithPolicyValue(root, path, name, [&](platform::RegKey key, std::uint32_t,
                                                 std::uint32_t) {
        return ReadTextValue(key, name, text, true);
    });
}

bool ReadDwordAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                 std::int32_t& value) {
    return WithKey(root, path, [&](platform::RegKey key) { return ReadDwordValue(key, name, value); });
}

bool ReadTextAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                std::u16string& text) {
    return WithKey(root, path, [&](platform::RegKey key) { return ReadTextValue(key, name, text); });
}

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

// The value's whole units when it has the type kind, or with expandable any text.
bool ReadUnits(platform::RegKey key, const char16_t* name, std::uint32_t kind,
               std::u16string& read, std::uint32_t& size, bool expandable = false) {
    const auto fits = [&](std::uint32_t type) { return type == kind || (expandable && IsText(type)); };
    std::uint32_t type = 0;
    size = 0;
    if (platform::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 ||
        !fits(type) || size > MostTextBytes) {
        return false;
    }
    // One unit more than asked for: room for an odd last byte.
    read.assign(size / 2 + 1, u'\0');
    return platform::RegQueryValueExW(key, name, nullptr, &type,
                                      reinterpret_cast<std::uint8_t*>(&read[0]), &size) == 0 &&
           fits(type);
}

bool ReadTextValue(platform::RegKey key, const char16_t* name, std::u16string& text,
                   bool expandable = false) {
    std::u16string read;
    std::uint32_t size = 0;
    if (!ReadUnits(key, name, platform::RegSz, read, size, expandable)) return false;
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

bool ReadTextListAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                    std::vector<std::u16string>& texts) {
    return WithKey(root, path, [&](platform::RegKey key) {
        std::u16string read;
        std::uint32_t size = 0;
        if (!ReadUnits(key, name, platform::RegMultiSz, read, size)) return false;
        read.resize(size / 2);
        std::vector<std::u16string> found;
        std::size_t start = 0;
        while (start < read.size()) {
            std::size_t end = read.find(u'\0', start);
            if (end == std::u16string::npos) end = read.size();
            if (end > start) found.push_back(read.substr(start, end - start));
            start = end + 1;
        }
        texts = std::move(found);
        return true;
    });
}

bool WriteTextList(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   const std::vector<std::u16string>& texts) {
    std::u16string data;
    for (const std::u16string& text : texts) data.append(text).push_back(u'\0');
    data.push_back(u'\0');
    platform::RegKey key = 0;
    std::uint32_t disposition = 0;
    if (OpenSettingsKey(root, path, platform::KeyWrite, &key, &disposition) != 0) return false;
    const bool written =
        platform::RegSetValueExW(key, name, 0, platform::RegMultiSz,
                                 reinterpret_cast<const std::uint8_t*>(data.data()),
                                 static_cast<std::uint32_t>(data.size() * sizeof(char16_t))) == 0;
    platform::RegCloseKey(key);
    return written;
}

// The registry on Windows (advapi32), in its UTF-16 forms.
#include <windows.h>

#include "platform/Registry.h"

namespace platform {

static_assert(sizeof(SECURITY_ATTRIBUTES) == sizeof(SecurityAttributes), "layout");

std::int32_t RegCreateKeyExW(RegKey root, const char16_t* path, std::uint32_t reserved,
                             const char16_t* className, std::uint32_t options,
                             std::uint32_t access, const SecurityAttributes* security, RegKey* key,
                             std::uint32_t* disposition) {
    HKEY opened = nullptr;
    DWORD how = 0;
    // The platform's declaration takes the class and the attributes as non-const.
    const LONG result = ::RegCreateKeyExW(
        reinterpret_cast<HKEY>(root), reinterpret_cast<const wchar_t*>(path), reserved,
        const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(className)), options, access,
        reinterpret_cast<SECURITY_ATTRIBUTES*>(const_cast<SecurityAttributes*>(security)),
        &opened, &how);
    *key = reinterpret_cast<RegKey>(opened);
    *disposition = how;
    return result;
}

std::int32_t RegSetValueExW(RegKey key, const char16_t* name, std::uint32_t reserved,
                            std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
    return ::RegSetValueExW(reinterpret_cast<HKEY>(key), reinterpret_cast<const wchar_t*>(name),
                            reserved, type, data, size);
}

std::int32_t RegCloseKey(RegKey key) { return ::RegCloseKey(reinterpret_cast<HKEY>(key)); }

std::int32_t RegOpenKeyExW(RegKey root, const char16_t* path, std::uint32_t options,
                           std::uint32_t access, RegKey* key) {
    HKEY opened = nullptr;
    const LONG result = ::RegOpenKeyExW(reinterpret_cast<HKEY>(root),
                                        reinterpret_cast<const wchar_t*>(path), options, access,
                                        &opened);
    *key = reinterpret_cast<RegKey>(opened);
    return result;
}

std::int32_t RegQueryValueExW(RegKey key, const char16_t* name, std::uint32_t* reserved,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
    DWORD kind = *type;
    DWORD bytes = *size;
    const LONG result = ::RegQueryValueExW(reinterpret_cast<HKEY>(key),
                                           reinterpret_cast<const wchar_t*>(name),
                                           reinterpret_cast<LPDWORD>(reserved), &kind, data,
                                           &bytes);
    *type = kind;
    *size = bytes;
    return result;
}

}  // namespace platform

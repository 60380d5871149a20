// The registry (advapi32), UTF-16 forms: key paths and value names reach it as
// the program has them, whatever the system's 8-bit code page.
#pragma once

#include <cstdint>

namespace platform {

using RegKey = std::uintptr_t;

constexpr RegKey HkeyCurrentUser = 0x80000001u;
constexpr std::uint32_t RegOptionNonVolatile = 0;
constexpr std::uint32_t KeyAllAccess = 0xF003F;
constexpr std::uint32_t KeyWrite = 0x20006;
constexpr std::uint32_t KeyRead = 0x20019;
constexpr std::uint32_t RegSz = 1;
constexpr std::uint32_t RegExpandSz = 2;
constexpr std::uint32_t RegMultiSz = 7;
constexpr std::uint32_t RegDword = 4;
constexpr std::uint32_t RegQword = 11;
constexpr std::uint32_t RegCreatedNewKey = 1;
constexpr std::uint32_t RegOpenedExistingKey = 2;

// SECURITY_ATTRIBUTES as the platform lays it out.
struct SecurityAttributes {
    std::uint32_t nLength;
    void* lpSecurityDescriptor;
    std::int32_t bInheritHandle;
};

// Each returns 0 on success. RegCreateKeyExW creates the key when it is
// missing; RegOpenKeyExW does not.
std::int32_t RegCreateKeyExW(RegKey root, const char16_t* path, std::uint32_t reserved,
                             const char16_t* className, std::uint32_t options,
                             std::uint32_t access, const SecurityAttributes* security, RegKey* key,
                             std::uint32_t* disposition);
std::int32_t RegOpenKeyExW(RegKey root, const char16_t* path, std::uint32_t options,
                           std::uint32_t access, RegKey* key);
std::int32_t RegQueryValueExW(RegKey key, const char16_t* name, std::uint32_t* reserved,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size);
std::int32_t RegSetValueExW(RegKey key, const char16_t* name, std::uint32_t reserved,
                            std::uint32_t type, const std::uint8_t* data, std::uint32_t size);
std::int32_t RegCloseKey(RegKey key);

}  // namespace platform

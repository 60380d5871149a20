// The registry as the program's settings use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

// Opens the key under root, creating it when missing; 0 on success.
std::int32_t OpenSettingsKey(platform::RegKey root, const std::u16string& path,
                             std::uint32_t access, platform::RegKey* key,
                             std::uint32_t* disposition);

// The value name of key when it is a 4-byte REG_DWORD; false, and value
// untouched, otherwise.
bool ReadDwordValue(platform::RegKey key, const char16_t* name, std::int32_t& value);

// The REG_DWORD name of root\path, read without creating the key; false, and
// value untouched, when the key is missing or the value is not such a DWORD.
bool ReadDwordAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                 std::int32_t& value);

// The REG_SZ name of root\path up to its first NUL (an unterminated one
// whole), read without creating the key; false, and text untouched, when the
// key is missing or the value is not text of at most 32,768 units.
bool ReadTextAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                std::u16string& text);

// The REG_MULTI_SZ name of root\path as its texts, read without creating the
// key; false, and texts untouched, when the key is missing or the value is
// not such a list of at most 32,768 units. Empty texts are left out.
bool ReadTextListAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                    std::vector<std::u16string>& texts);
// Writes texts as the REG_MULTI_SZ name of root\path, creating the key when
// missing; false when that failed.
bool WriteTextList(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   const std::vector<std::u16string>& texts);

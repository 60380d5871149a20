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

// A value under the policy key as it decides: absent, read, or present but
// not of a kind it can be read as (which the caller takes as the most
// restrictive setting).
enum class PolicyValue { Absent, Read, Malformed };

// The value name of root\path as a number: a REG_DWORD, a REG_QWORD below
// 2^32, or text (REG_SZ, REG_EXPAND_SZ) of decimal digits. Read without
// creating the key; value untouched unless Read.
PolicyValue ReadPolicyNumber(platform::RegKey root, const std::u16string& path,
                             const char16_t* name, std::uint32_t& value);

// The value name of root\path as text (REG_SZ or REG_EXPAND_SZ, not expanded)
// of at most 32,768 units, up to its first NUL.
PolicyValue ReadPolicyText(platform::RegKey root, const std::u16string& path,
                           const char16_t* name, std::u16string& text);

// The REG_MULTI_SZ name of root\path as its texts, read without creating the
// key; false, and texts untouched, when the key is missing or the value is
// not such a list of at most 32,768 units. Empty texts are left out.
bool ReadTextListAt(platform::RegKey root, const std::u16string& path, const char16_t* name,
                    std::vector<std::u16string>& texts);
// Writes texts as the REG_MULTI_SZ name of root\path, creating the key when
// missing; false when that failed.
bool WriteTextList(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   const std::vector<std::u16string>& texts);

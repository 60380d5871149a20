// The keys of the program's settings under HKEY_CURRENT_USER.
#pragma once

#include <string>

// Software\<exe base name>\<leaf>
std::u16string SettingsKey(const char16_t* leaf);

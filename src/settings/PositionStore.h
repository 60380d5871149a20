// The per-user registry record of the window's normal geometry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Registry.h"

struct Form1;

// 2 when the key already existed; 1 when it was created now or could not be opened.
std::int32_t RegKeyDisposition(platform::RegKey root, const std::u16string& path);
// 0 when anything fails.
std::int32_t RegReadDword(platform::RegKey root, const std::u16string& path, const char16_t* name);
void RegWriteDword(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   std::int32_t value);

void LoadPosition(Form1& form);
void SavePosition(Form1& form);

// Reading the stored geometry as one record.
#pragma once

#include <optional>
#include <string>

#include "platform/Registry.h"
#include "ui/WindowGeometry.h"

// "MeWidth", "MeHeight", "MeLeft" and "MeTop" under path; nothing unless all
// four are there as 4-byte REG_DWORD values.
std::optional<WindowGeometry> ReadPositionRecord(platform::RegKey root, const std::u16string& path);

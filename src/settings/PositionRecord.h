// Reading the stored geometry as one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Registry.h"

struct StoredGeometry {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};

// "MeWidth", "MeHeight", "MeLeft" and "MeTop" under path; nothing unless all
// four are there as 4-byte REG_DWORD values.
std::optional<StoredGeometry> ReadPositionRecord(platform::RegKey root, const std::u16string& path);

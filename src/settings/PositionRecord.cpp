// The stored window geometry read as one record of four values.
#include "settings/PositionRecord.h"

#include "settings/RegistryValues.h"

std::optional<WindowGeometry> ReadPositionRecord(platform::RegKey root,
                                                 const std::u16string& path) {
    platform::RegKey key = 0;
    std::uint32_t disposition = 0;
    if (OpenSettingsKey(root, path, platform::KeyAllAccess, &key, &disposition) != 0) {
        return std::nullopt;
    }
    WindowGeometry g;
    const bool whole = ReadDwordValue(key, u"MeWidth", g.Width) &&
                       ReadDwordValue(key, u"MeHeight", g.Height) &&
                       ReadDwordValue(key, u"MeLeft", g.Left) &&
                       ReadDwordValue(key, u"MeTop", g.Top);
    platform::RegCloseKey(key);
    if (!whole) return std::nullopt;
    return g;
}

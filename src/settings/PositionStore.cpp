// Loading and saving the window's normal geometry under the user's key.
#include "settings/PositionStore.h"

#include <algorithm>
#include <cstring>

#include "settings/PositionRecord.h"
#include "settings/RegistryValues.h"
#include "ui/WindowGeometry.h"
#include "ui/Toolkit.h"

std::int32_t RegKeyDisposition(platform::RegKey root, const std::u16string& path) {
    std::int32_t result = platform::RegCreatedNewKey;
    platform::RegKey key = 0;
    std::uint32_t disposition = 0;
    if (OpenSettingsKey(root, path, platform::KeyAllAccess, &key, &disposition) == 0) {
        result = static_cast<std::int32_t>(disposition);
        platform::RegCloseKey(key);
    }
    return result;
}

std::int32_t RegReadDword(platform::RegKey root, const std::u16string& path, const char16_t* name) {
    platform::RegKey key = 0;
    std::uint32_t disposition = 0;
    if (OpenSettingsKey(root, path, platform::KeyAllAccess, &key, &disposition) != 0) return 0;
    std::int32_t result = 0;
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::uint32_t type = platform::RegDword;
    std::uint32_t size = sizeof data;
    if (platform::RegQueryValueExW(key, name, nullptr, &type, data, &size) == 0) {
        std::memcpy(&result, data, sizeof result);
    }
    platform::RegCloseKey(key);
    return result;
}

void RegWriteDword(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   std::int32_t value) {
    platform::RegKey key = 0;
    std::uint32_t disposition = 0;
    if (OpenSettingsKey(root, path, platform::KeyWrite, &key, &disposition) != 0) return;
    std::uint8_t data[4];
    std::memcpy(data, &value, sizeof data);
    platform::RegSetValueExW(key, name, 0, platform::RegDword, data, sizeof data);
    platform::RegCloseKey(key);
}

namespace {

// Moves one edge's span into [start, start + room), shortening it to room
// but not below least.
void FitSpan(float& at, float& span, float start, float room, float least) {
    if (span > room) span = std::max(room, least);
    if (at + span > start + room) at = start + room - span;
    if (at < start) at = start;
}

bool FitToWorkArea(ui::Window& w, float leastWidth, float leastHeight) {
    const ui::Bounds area = ui::WorkAreaNear({w.Left(), w.Top(), w.Width(), w.Height()});
    float left = w.Left(), top = w.Top(), width = w.Width(), height = w.Height();
    FitSpan(left, width, area.left, area.width, leastWidth);
    FitSpan(top, height, area.top, area.height, leastHeight);
    if (left == w.Left() && top == w.Top() && width == w.Width() && height == w.Height()) {
        return false;
    }
    w.SetWidth(width);
    w.SetHeight(height);
    w.SetLeft(left);
    w.SetTop(top);
    return true;
}

bool Same(const WindowGeometry& a, const WindowGeometry& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Left == b.Left && a.Top == b.Top;
}

}  // namespace

bool LoadPosition(ui::Window& w, const std::u16string& key, float leastWidth, float leastHeight) {
    // A record left empty by a run that never closed, or damaged, keeps the
    // centred design geometry; the next close writes a whole one.
    const std::optional<WindowGeometry> stored = ReadPositionRecord(platform::HkeyCurrentUser, key);
    if (!stored) return false;
    w.SetWidth(static_cast<float>(stored->Width));
    w.SetHeight(static_cast<float>(stored->Height));
    w.SetLeft(static_cast<float>(stored->Left));
    w.SetTop(static_cast<float>(stored->Top));
    // Saved on a monitor that has since gone: nobody could see it there.
    if (!ui::OnAnyMonitor(w.Left(), w.Top(), w.Width(), w.Height())) CentreWindow(w);
    return FitToWorkArea(w, leastWidth, leastHeight);
}

void SavePosition(const ui::Window& w, bool shown, const WindowGeometry& saved,
                  const std::u16string& key, const WindowGeometry* unmoved) {
    const WindowGeometry g =
        w.State() == ui::WindowState::Normal && shown ? CaptureGeometry(w) : saved;
    if (unmoved != nullptr && Same(g, *unmoved)) return;
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeWidth", g.Width);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeHeight", g.Height);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeLeft", g.Left);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeTop", g.Top);
}

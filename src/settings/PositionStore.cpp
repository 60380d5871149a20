#include "settings/PositionStore.h"

#include <cstring>

#include "app/Form1.h"
#include "settings/PositionRecord.h"
#include "settings/RegistryValues.h"
#include "ui/Layout.h"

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

void LoadPosition(Form1& form) {
    ui::Window& w = form.window;
    // A record left empty by a run that never closed, or damaged, keeps the
    // centred design geometry; the next close writes a whole one.
    const std::optional<StoredGeometry> stored =
        ReadPositionRecord(platform::HkeyCurrentUser, form.state.PositionKey);
    if (!stored) return;
    w.SetWidth(static_cast<float>(stored->Width));
    w.SetHeight(static_cast<float>(stored->Height));
    w.SetLeft(static_cast<float>(stored->Left));
    w.SetTop(static_cast<float>(stored->Top));
    // Saved on a monitor that has since gone: nobody could see it there.
    if (!ui::OnAnyMonitor(w.Left(), w.Top(), w.Width(), w.Height())) CentreWindow(w);
}

void SavePosition(Form1& form) {
    ui::Window& w = form.window;
    if (w.State() == ui::WindowState::Normal && form.state.WindowShown) CaptureGeometry(form);
    const std::u16string& key = form.state.PositionKey;
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeWidth", form.state.SavedWidth);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeHeight", form.state.SavedHeight);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeLeft", form.state.SavedLeft);
    RegWriteDword(platform::HkeyCurrentUser, key, u"MeTop", form.state.SavedTop);
}

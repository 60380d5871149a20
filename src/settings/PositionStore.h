// The per-user registry record of the window's normal geometry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Registry.h"
#include "ui/WindowGeometry.h"

namespace ui {
class Window;
}

// 2 when the key already existed; 1 when it was created now or could not be opened.
std::int32_t RegKeyDisposition(platform::RegKey root, const std::u16string& path);
// 0 when anything fails.
std::int32_t RegReadDword(platform::RegKey root, const std::u16string& path, const char16_t* name);
void RegWriteDword(platform::RegKey root, const std::u16string& path, const char16_t* name,
                   std::int32_t value);

// Applies the geometry stored under key to window; a record that is not whole
// leaves it as it is. A geometry with any part outside the work area of its
// nearest monitor is moved into it, and made smaller (not below leastWidth
// and leastHeight) where it is larger: true then.
bool LoadPosition(ui::Window& window, const std::u16string& key, float leastWidth,
                  float leastHeight);
// Writes window's geometry under key when it is shown in the normal state,
// else saved, the geometry last captured so; nothing when that is unmoved,
// the geometry a fitted load left (the record keeps what it had).
void SavePosition(const ui::Window& window, bool shown, const WindowGeometry& saved,
                  const std::u16string& key, const WindowGeometry* unmoved = nullptr);

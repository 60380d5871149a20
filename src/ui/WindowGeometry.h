// A window's outer geometry in whole twips, as the settings keep it, and
// centring a window on the screen.
#pragma once

#include <cstdint>

namespace ui {
class Window;
}  // namespace ui

// The window's outer geometry in whole twips.
struct WindowGeometry {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};

// The outer geometry, each edge rounded to the nearest twip, halves to even.
WindowGeometry CaptureGeometry(const ui::Window& window);
// Top, then Left, so the outer frame is centred on the screen.
void CentreWindow(ui::Window& window);

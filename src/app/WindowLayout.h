// Minimum size, the controls' layout and the capture of the normal geometry.
#pragma once

#include <cstdint>

namespace ui {
class Window;
class TextBox;
class CheckList;
class ButtonGroup;
}  // namespace ui

// Indices of the Command1 group, whose buttons the layout places.
enum CommandIndex { CmdSend = 0, CmdMinimise = 1, CmdClear = 2, CmdRefresh = 3 };

constexpr float MinimumHeight = 4275;
constexpr float MinimumWidth = 6105;

// The window's outer geometry in whole twips.
struct WindowGeometry {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
};

// Grows a window lower or narrower than the minimum to it, one dimension at a
// time, disabled while it grows.
void KeepMinimumSize(ui::Window& window);
// Lays the text box (Text1), the list (List1) and the buttons (Command1) out
// over the window's client area.
void ArrangeControls(const ui::Window& window, ui::TextBox& text, ui::CheckList& list,
                     ui::ButtonGroup& buttons);
// The outer geometry, each edge rounded to the nearest twip, halves to even.
WindowGeometry CaptureGeometry(const ui::Window& window);
// Top, then Left, so the outer frame is centred on the screen.
void CentreWindow(ui::Window& window);

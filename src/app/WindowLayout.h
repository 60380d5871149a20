// The main window's layout: its minimum size and where its controls go as it
// is resized.
#pragma once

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

// Grows a window lower or narrower than the minimum to it, one dimension at a
// time, disabled while it grows.
void KeepMinimumSize(ui::Window& window);
// Lays the text box (Text1), the list (List1) and the buttons (Command1) out
// over the window's client area.
void ArrangeControls(const ui::Window& window, ui::TextBox& text, ui::CheckList& list,
                     ui::ButtonGroup& buttons);

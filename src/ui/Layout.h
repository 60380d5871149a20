// Minimum size, the controls' layout and the capture of the normal geometry.
#pragma once

struct Form1;
namespace ui {
class Window;
}

constexpr float MinimumHeight = 4275;
constexpr float MinimumWidth = 6105;

void FormResize(Form1& form);
void ArrangeControls(Form1& form);
void CaptureGeometry(Form1& form);
// Top, then Left, so the outer frame is centred on the screen.
void CentreWindow(ui::Window& window);

// Capturing a window's geometry in whole twips, and centring it.
#include "ui/WindowGeometry.h"

#include <cmath>

#include "ui/Toolkit.h"

namespace {

// Halves go to the even neighbour under the default rounding mode.
std::int32_t RoundTwips(float twips) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(twips)));
}

}  // namespace

WindowGeometry CaptureGeometry(const ui::Window& w) {
    return {RoundTwips(w.Width()), RoundTwips(w.Height()), RoundTwips(w.Left()),
            RoundTwips(w.Top())};
}

void CentreWindow(ui::Window& w) {
    w.SetTop((ui::ScreenHeight() - w.Height()) / 2);
    w.SetLeft((ui::ScreenWidth() - w.Width()) / 2);
}

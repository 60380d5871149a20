#include "app/WindowLayout.h"

#include <cmath>

#include "ui/Toolkit.h"

namespace {

constexpr double HeightAllowance = 200;
constexpr double WidthAllowance = 250;
constexpr double Gap = 100;

// Halves go to the even neighbour under the default rounding mode.
std::int32_t RoundTwips(float twips) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(twips)));
}

}  // namespace

void KeepMinimumSize(ui::Window& w) {
    if (w.Height() < MinimumHeight) {
        w.SetEnabled(false);
        w.SetHeight(MinimumHeight);
        w.SetEnabled(true);
    }
    if (w.Width() < MinimumWidth) {
        w.SetEnabled(false);
        w.SetWidth(MinimumWidth);
        w.SetEnabled(true);
    }
}

void ArrangeControls(const ui::Window& w, ui::TextBox& text, ui::CheckList& list,
                     ui::ButtonGroup& buttons) {
    text.SetHeight(static_cast<float>(double(w.ClientHeight()) - text.Top() -
                                      buttons.Height(CmdSend) - HeightAllowance));
    list.SetHeight(text.Height());
    text.SetWidth(static_cast<float>(double(w.ClientWidth()) - list.Width() - WidthAllowance));
    list.SetLeft(static_cast<float>(double(text.Width()) + text.Left() + Gap));
    buttons.SetLeft(CmdRefresh, list.Left());
    buttons.SetLeft(CmdMinimise, list.Left());
    buttons.SetTop(CmdSend, static_cast<float>(double(text.Height()) + text.Top() + Gap));
    buttons.SetTop(CmdMinimise, buttons.Top(CmdSend));
    buttons.SetTop(CmdClear, buttons.Top(CmdSend));
}

WindowGeometry CaptureGeometry(const ui::Window& w) {
    return {RoundTwips(w.Width()), RoundTwips(w.Height()), RoundTwips(w.Left()),
            RoundTwips(w.Top())};
}

void CentreWindow(ui::Window& w) {
    w.SetTop((ui::ScreenHeight() - w.Height()) / 2);
    w.SetLeft((ui::ScreenWidth() - w.Width()) / 2);
}

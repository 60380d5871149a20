#include "ui/Layout.h"

#include <cmath>
#include <cstdint>

#include "app/Form1.h"
#include "ui/TrayHiding.h"

namespace {

constexpr double HeightAllowance = 200;
constexpr double WidthAllowance = 250;
constexpr double Gap = 100;

// Halves go to the even neighbour under the default rounding mode.
std::int32_t RoundTwips(float twips) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(twips)));
}

}  // namespace

void FormResize(Form1& form) {
    ui::Window& w = form.window;
    if (w.State() == ui::WindowState::Minimised && form.state.WindowShown) {
        HideMinimised(form);
    }
    if (w.State() != ui::WindowState::Minimised && form.state.WindowShown) {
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
        ArrangeControls(form);
    }
    if (w.State() == ui::WindowState::Normal && form.state.WindowShown) {
        CaptureGeometry(form);
    }
}

void ArrangeControls(Form1& form) {
    ui::Window& w = form.window;
    ui::TextBox& text = form.Text1;
    ui::CheckList& list = form.List1;
    ui::ButtonGroup& buttons = form.Command1;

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

void CaptureGeometry(Form1& form) {
    ui::Window& w = form.window;
    form.state.SavedWidth = RoundTwips(w.Width());
    form.state.SavedHeight = RoundTwips(w.Height());
    form.state.SavedLeft = RoundTwips(w.Left());
    form.state.SavedTop = RoundTwips(w.Top());
}

void CentreWindow(ui::Window& w) {
    w.SetTop((ui::ScreenHeight() - w.Height()) / 2);
    w.SetLeft((ui::ScreenWidth() - w.Width()) / 2);
}

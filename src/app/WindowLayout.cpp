// Keeping the main window at its minimum size and laying its controls out.
#include "app/WindowLayout.h"

#include "ui/Toolkit.h"

namespace {

constexpr double HeightAllowance = 200;
constexpr double WidthAllowance = 250;
constexpr double Gap = 100;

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

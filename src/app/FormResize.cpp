// The window's Resize handler: three checks, each on the values current when
// it is tested; a correction of the size runs the whole handler again first.
#include "app/Form1.h"

void FormResize(Form1& form) {
    ui::Window& w = form.window;
    if (w.State() == ui::WindowState::Minimised && form.state.WindowShown) HideMinimised(form);
    if (w.State() != ui::WindowState::Minimised && form.state.WindowShown) {
        KeepMinimumSize(w);
        ArrangeControls(w, form.Text1, form.List1, form.Command1);
    }
    if (w.State() == ui::WindowState::Normal && form.state.WindowShown) {
        KeepSavedGeometry(form.state, CaptureGeometry(w));
    }
}

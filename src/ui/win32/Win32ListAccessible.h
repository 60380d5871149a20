// The check-box list as screen readers see it: an accessible object of its
// own whose children are the items, each a check button with its tick.
#pragma once

#include "ui/win32/Win32Internal.h"

namespace ui::win32 {

class ListAccessible;
struct ComFunctions;

// What the list's window keeps for readers. Everything runs on the window's thread.
class ListReader {
public:
    ListReader() = default;
    ~ListReader() { Disconnect(); }
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    // activate ticks or unticks an item of list as a click on it does.
    void Attach(CheckList& list, void (*activate)(CheckList& list, int index));

    // The list's messages pass through here on their way to procedure: the
    // object answers WM_GETOBJECT, and focus moves between items are announced.
    LRESULT Dispatch(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The list is going: whoever still holds the object gets errors from now on.
    void Disconnect();

private:
    bool Answer(HWND hwnd, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CheckList* list_ = nullptr;
    void (*activate_)(CheckList&, int) = nullptr;
    const ComFunctions* com_ = nullptr;
    ListAccessible* object_ = nullptr;
    bool comStarted_ = false;
    bool pressing_ = false;
};

// A tick changed: readers ask the item for its state again.
void NotifyTickChanged(HWND list, int index);
// What the list says of itself changed: readers ask for its description again.
void NotifyDescriptionChanged(HWND list);

}  // namespace ui::win32

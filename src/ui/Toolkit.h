// The window toolkit the program's logic is written against.
//
// Two realisations are linked in, never both: the Win32 one in the exe and an
// in-memory double in the unit tests. Each class keeps its state behind a
// pointer to its Impl, which only the realisation defines.
//
// Geometry is in twips, single precision. Window Left/Top/Width/Height are the
// outer frame; the client size is read apart. All events arrive on the one
// user-interface thread. Operations that change the window's size or state
// raise Resize before they return, also from inside a Resize handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Event.h"
#include "util/Callable.h"

namespace ui {

using NativeHandle = std::uintptr_t;

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };
enum class Pointer { Default, Hourglass };
enum class CloseReason { CloseBox, Code, SessionEnd };

// What raised a list's Click.
enum class ClickSource {
    Mouse,      // a press on an item, or a reader's default action on it
    Keyboard,   // Space on the current item, or Ctrl+A
    Program,    // CheckAll
};

// Designs are read only while the controls are made, so their texts are the
// program's string literals.

// A font by face name; a control given no face uses the window's default font.
struct Font {
    const char16_t* face = nullptr;
    float points = 0;
    int charset = 0;
};

struct Bounds {
    float left = 0, top = 0, width = 0, height = 0;
};

struct WindowDesign {
    float clientWidth = 0, clientHeight = 0;
    const char16_t* caption = u"";
};

// Tab order: controls that take the focus are visited by rising tabIndex.
struct TextBoxDesign {
    Bounds bounds;
    Font font;
    int tabIndex = 0;
    bool verticalScrollBar = false;
    int maxLength = 0;                // 0: no limit
    bool buttonTextColour = false;    // the system's button-text colour
};

struct ButtonDesign {
    Bounds bounds;
    const char16_t* caption = u"";
    Font font;
    int tabIndex = 0;
    bool cancel = false;              // pressed by Esc
};

struct LabelDesign {
    Bounds bounds;
    const char16_t* caption = u"";
    Font font;
    int tabIndex = 0;
    bool visible = true;
};

struct ListDesign {
    Bounds bounds;
    Font font;
    int tabIndex = 0;
};

class Menu;

class Window {
public:
    struct Impl;
    explicit Window(const WindowDesign& design);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Event<void()> Load;   // once, before the first display
    Event<void()> Resize;
    Event<void(bool& cancel, CloseReason reason)> QueryUnload;
    Event<void()> Unload;
    // Once, as the first close request arrives, held or not.
    Event<void()> Closing;
    // Raised for the shell's notifications about the window's notification icon:
    // x is the mouse code as pixels in twips, y is 0. Real presses raise nothing.
    Event<void(int button, int shift, float x, float y)> MouseDown;
    Event<void()> TaskbarCreated;   // the shell re-created the notification area
    // The window's taskbar button exists (again): its progress may be shown now.
    Event<void()> TaskbarButtonCreated;
    // Another start of the program asks for this window (platform/RunningWindow.h).
    Event<void()> BringBack;

    // Raises Load, then delivers events until the window has unloaded.
    void Run();

    void Show();
    void Hide();
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void SetLeft(float twips);
    void SetTop(float twips);
    void SetWidth(float twips);
    void SetHeight(float twips);
    WindowState State() const;
    void SetState(WindowState state);
    float ClientWidth() const;
    float ClientHeight() const;
    std::u16string Caption() const;
    void SetCaption(const std::u16string& caption);
    void SetEnabled(bool enabled);
    void SetShowInTaskbar(bool show);
    NativeHandle Handle() const;
    NativeHandle IconHandle() const;
    void SetPointer(Pointer pointer);
    // The id of the notification icon whose notifications raise MouseDown.
    void SetNotificationIcon(std::uint32_t id);
    void PopupMenu(Menu& menu);
    // Asks for QueryUnload, then Unload; one asked for while unloading is absorbed.
    void RequestUnload();

    // Waiting for other threads' work. Returns when every one of handles (the
    // platform's waitable handles, such as worker threads') is signalled.
    // Meanwhile the window goes on delivering its events and Busy() answers
    // true, so handlers can refuse input that would start more work; a close
    // asked for meanwhile is held and carried out when the wait is over (at
    // session end, at once after the work has ended). False when the window
    // has unloaded so.
    bool WaitWhileBusy(const std::vector<NativeHandle>& handles);
    bool Busy() const;

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class TextBox {
public:
    struct Impl;
    TextBox(Window& parent, const TextBoxDesign& design);
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    Event<void()> Change;

    std::u16string Text() const;
    void SetText(const std::u16string& text);
    bool Visible() const;
    // Takes the focus with the caret after the end of the text and nothing
    // selected, whatever was selected before, so the next key adds to the text.
    void SetFocus();
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void SetLeft(float twips);
    void SetTop(float twips);
    void SetWidth(float twips);
    void SetHeight(float twips);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A sorted list with a check box per item. Space ticks the current item;
// letters typed in it find an item (ui/TypeToFind.h).
class CheckList {
public:
    struct Impl;
    CheckList(Window& parent, const ListDesign& design);
    ~CheckList();
    CheckList(const CheckList&) = delete;
    CheckList& operator=(const CheckList&) = delete;

    Event<void(ClickSource source)> Click;   // ticks changed
    // Raised just before the context menu opens, for the current item (a
    // right click on an item makes it the current one first).
    Event<void()> MenuOpening;

    void Clear();
    void AddItem(const std::u16string& text);   // at its sorted place, unticked
    void RemoveItem(int index);
    int Count() const;
    // An item's whole text. One wider than the list is drawn shortened in its
    // middle (ui/MiddleEllipsis.h), and its whole text shows in a tooltip
    // while the pointer rests on it or the keyboard has made it current.
    std::u16string Item(int index) const;
    bool Checked(int index) const;
    // Ticks or unticks one item; raises no Click.
    void SetChecked(int index, bool checked);
    // The current item, -1 when there is none; making one current scrolls it into view.
    int Current() const;
    void SetCurrent(int index);
    // Ticks or unticks every item, then raises Click once.
    void CheckAll(bool checked);
    // The menu that opens when the user asks for one on the list (a right
    // click, Shift+F10, the menu key): at the pointer, or from the keyboard at
    // the current item, or at the list's corner while that is out of view.
    void SetContextMenu(Menu& menu);
    // What the list shows in grey in its area, and tells screen readers as its
    // description, while it has no items; CR LF parts its lines. Empty: nothing.
    void SetEmptyText(const std::u16string& text);
    std::u16string EmptyText() const;
    float Left() const;
    float Width() const;
    void SetLeft(float twips);
    void SetHeight(float twips);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class ButtonGroup {
public:
    struct Impl;
    explicit ButtonGroup(Window& parent);
    ~ButtonGroup();
    ButtonGroup(const ButtonGroup&) = delete;
    ButtonGroup& operator=(const ButtonGroup&) = delete;

    Event<void(int index)> Click;

    void Add(int index, const ButtonDesign& design);
    float Top(int index) const;
    float Height(int index) const;
    void SetLeft(int index, float twips);
    void SetTop(int index, float twips);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class Label {
public:
    struct Impl;
    Label(Window& parent, const LabelDesign& design);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void Show();
    void Hide();
    void SetCaption(const std::u16string& caption);
    // Screen readers name control by this label's caption; what is drawn and
    // the tab order stay as they are.
    void Labels(TextBox& control);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A pop-up menu; it has no menu bar and is shown by Window::PopupMenu, or as
// a list's context menu.
class Menu {
public:
    struct Impl;
    Menu(Window& parent, const char16_t* caption);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class MenuItem {
public:
    struct Impl;
    // The caption "-" makes a separator line.
    MenuItem(Menu& menu, const char16_t* caption, bool enabled);
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Event<void()> Click;

    void SetEnabled(bool enabled);
    // A hidden item is left out of its menu, in place of being shown greyed.
    void SetVisible(bool visible);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A small box that asks for one line of text: the prompt above it, OK and Cancel.
struct InputBoxDesign {
    const char16_t* title = u"";
    const char16_t* prompt = u"";      // names the text field for screen readers too
    const char16_t* okCaption = u"ОК";
    const char16_t* cancelCaption = u"Отмена";
    Font font;                         // at the window's DPI, as its controls' fonts
    int maxLength = 0;
};

// Modal: Enter is OK, Esc is Cancel. On OK check(text) answers why the text
// cannot be taken, and the box shows it and stays, or an empty text, and the
// box closes with true and text as check left it. Cancel: false.
bool InputBox(Window& owner, const InputBoxDesign& design, std::u16string& text,
              util::FunctionRef<std::u16string(std::u16string&)> check);

// The application and the screen.
const char16_t* AppTitle();
float ScreenWidth();
float ScreenHeight();
float TwipsPerPixelX();
// Whether any part of the outer rectangle, twips, lies on a monitor.
bool OnAnyMonitor(float left, float top, float width, float height);
// The work area (the monitor without the taskbar and docked bars), twips, of
// the monitor nearest the outer rectangle.
Bounds WorkAreaNear(const Bounds& outer);

// Modal; returns when the user has closed it.
void WarningBox(Window& owner, const std::u16string& text, const std::u16string& title);

// Runs task later on the window's thread, from its event loop. Safe to call
// from any thread; false, and the task freed unrun, when the window is gone.
bool PostToWindow(NativeHandle window, util::Task task);

}  // namespace ui

// What the Win32 realisation of the toolkit shares between its files.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/Toolkit.h"

namespace ui::win32 {

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const wchar_t* Wide(const std::u16string& text) { return Wide(text.c_str()); }

// A string's characters as a buffer the platform writes into.
inline wchar_t* WideBuffer(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

// Keeps the first length characters of text, those the platform reported
// writing into it; none for an error.
inline void KeepWritten(std::u16string& text, LRESULT length) {
    if (length <= 0) {
        text.clear();
    } else if (static_cast<std::size_t>(length) < text.size()) {
        text.erase(static_cast<std::size_t>(length));
    }
}

std::u16string WindowText(HWND window);

// Twips and pixels at a DPI's twips per pixel, and at the screen's, the
// system DPI's, which the screen's size and positions on it go by.
int ToPixels(float twips, float twipsPerPixel);
float ToTwips(int pixels, float twipsPerPixel);
float ScreenTwipsPerPixel();
int ToPixels(float twips);
float ToTwips(int pixels);
// The twips per pixel of the window a control stands in.
float TwipsPerPixelOf(HWND control);

// DPIs (Win32Dpi.cpp). A window's DPI as the system knows it; under Wine
// that stays the system DPI, so a change of DPI is taken from its message.
int SystemDpi();
float TwipsPerPixelAt(int dpi);
int WindowDpi(HWND hwnd);
// GetSystemMetrics, AdjustWindowRectEx, the message boxes' font and the
// default GUI font at a DPI; the last is a font of its own unless dpi is the
// system's.
int MetricAt(int index, int dpi);
void AdjustFrameAt(RECT& rect, DWORD style, DWORD exStyle, int dpi);
LOGFONTW MessageFontAt(int dpi);
HFONT DefaultFontAt(int dpi);

// Every child control keeps one of these in its GWLP_USERDATA, so that the
// parent can hand it the notifications the child sends.
struct ControlSink {
    Event<void(HWND control, WORD code)> command;
    Event<void(const DRAWITEMSTRUCT&)> draw;
    int textColour = -1;              // a system colour for the text, or the default
    // The window's DPI has changed: the control has its new font and design place.
    Event<void(HWND control)> rescaled;
    // A subclassed control: its own procedure, and the object behind it.
    WNDPROC original = nullptr;
    void* owner = nullptr;
};

inline ControlSink* SinkOf(HWND control) {
    return reinterpret_cast<ControlSink*>(GetWindowLongPtrW(control, GWLP_USERDATA));
}

// A child control of the window at its design bounds, in the tab order its index gives.
HWND CreateControl(Window& parent, const wchar_t* className, const char16_t* text,
                   DWORD style, DWORD exStyle, const Bounds& bounds, int tabIndex, int id,
                   const Font& font, ControlSink* sink);

// The item of a list box of fixed item height under a point of its client
// area, or -1. LB_ITEMFROMPOINT answers in 16 bits, too few for a long list.
inline int ListItemAt(HWND list, POINT at) {
    RECT client{};
    GetClientRect(list, &client);
    const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    if (!PtInRect(&client, at) || height <= 0) return -1;
    const LRESULT index = SendMessageW(list, LB_GETTOPINDEX, 0, 0) + at.y / height;
    return index < SendMessageW(list, LB_GETCOUNT, 0, 0) ? static_cast<int>(index) : -1;
}

// A rectangle's left, top, width or height, twips.
enum class Edge { Left, Top, Width, Height };
float EdgeOf(const RECT& r, Edge edge, float twipsPerPixel);
// Moves one edge of hwnd, which stands at was, to twips; flags adds to the
// SWP_ flags. A move to where it already is changes nothing and raises
// nothing, so it is not made: each one costs the window manager a round trip.
void SetEdge(HWND hwnd, const RECT& was, Edge edge, float twips, float twipsPerPixel,
             UINT flags);

// A child control's left, top, width or height in its parent's client area, twips.
float ControlGet(HWND control, Edge edge);
void ControlSet(HWND control, Edge edge, float twips);

// Puts procedure in front of the control's own, which the sink keeps. Wine
// answers the property lookups of comctl32's subclassing through its server
// at every message, so the control's own data slot serves instead.
void Subclass(HWND control, WNDPROC procedure);

// Undoes Subclass and forgets the sink, for a control whose object goes first.
void Detach(HWND control);

inline LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(SinkOf(hwnd)->original, hwnd, message, wParam, lParam);
}

// Pops menu up at a point of the screen for window, and raises the Click of
// the item chosen once it has closed.
void PopupMenuAt(HWND window, Menu& menu, POINT at);

// The program's own boxes (Win32WarningBox.cpp, Win32InputBox.cpp): dialogs
// with no controls of their own, which they make when they start.
constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Such a box of owner, on top when the owner is, answered by proc with param;
// null when the system could not make it.
HWND CreateBox(HWND owner, DLGPROC proc, void* param);
HWND AddBoxChild(HWND box, const wchar_t* kind, const char16_t* text, DWORD style, DWORD exStyle,
                 int id, HFONT font);
// Shows box modal as a message box is: the owner disabled while it is up;
// the box goes when closed turns true, when its owner goes or when the
// program is asked to quit, and the focus goes back where it was. copies:
// Ctrl+C anywhere in the box sends it WM_COPY.
void RunBoxModal(HWND owner, HWND box, const bool& closed, bool copies);

}  // namespace ui::win32

struct ui::Window::Impl {
    Window* self = nullptr;
    HWND hwnd = nullptr;
    HWND owner = nullptr;            // hidden; owns the window while it has no taskbar button
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool unloading = false;
    bool closing = false;   // Closing raised
    bool hourglass = false;
    bool displayed = false;
    int sizeMessages = 0;
    UINT taskbarCreated = 0;
    UINT taskbarButtonCreated = 0;
    UINT bringBack = 0;
    std::uint32_t notificationIcon = 0;
    HWND lastFocus = nullptr;
    bool menuOpen = false;   // a pop-up menu of the window's is being shown
    std::vector<std::pair<int, HWND>> tabOrder;
    std::vector<std::pair<Font, HFONT>> fonts;   // made for the controls at dpi
    int dpi = USER_DEFAULT_SCREEN_DPI;
    float twipsPerPixel = 15;
    struct Placed {
        HWND control;
        Bounds bounds;
        Font font;
    };
    std::vector<Placed> placed;                  // every control with its design

    void BeginUnload(CloseReason reason);
    HFONT FontFor(const Font& font);
    void SetDpi(int value);
    // Takes suggested, the system's rectangle for the window at the new DPI,
    // and puts the controls where their design places them at that DPI.
    void ChangeDpi(int value, const RECT& suggested);

    // Waiting for other threads' work.
    int busy = 0;                                // waits under way
    bool heldClose = false;
    CloseReason heldReason = CloseReason::Code;
    struct Wait {
        std::vector<NativeHandle> open;          // the handles it still waits for
        Wait* outer;
    };
    Wait* waits = nullptr;                       // the innermost
    bool HoldClose(CloseReason reason);
};

struct ui::Menu::Impl {
    HMENU menu = nullptr;
    std::vector<MenuItem::Impl*> items;
};

struct ui::MenuItem::Impl {
    MenuItem* self = nullptr;
    Menu::Impl* menu = nullptr;
    UINT id = 0;
    const char16_t* caption = u"";
    bool enabled = true;
    bool visible = true;

    // Puts the item into its menu, after the shown items before it.
    void Insert();
};

// The warning box. The system's message box shows every line of its text at
// once, so it serves while it fits the screen's work area. Past that a box of
// the program's own takes its place: the same title, icon, font and button,
// the first line, and the names below it in a list that scrolls. Either is
// measured at the DPI of its owner.

#include <algorithm>
#include <cstring>

#include "ui/win32/Win32Internal.h"

namespace ui::win32 {
namespace {

// Readers and tools look for a message box's text under this id.
constexpr int TextId = 0xFFFF;
constexpr int NamesId = 100;
const char16_t OkCaption[] = u"ОК";

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

struct Box {
    HWND owner;
    const std::u16string& text;
    const std::u16string& title;
    int dpi;                // the owner's
    HFONT font = nullptr;   // the system's font for message boxes
    HICON icon = nullptr;
    std::size_t names = 0;  // where the lines after the first begin
    RECT work{};            // of the owner's monitor
    RECT frame{};           // what the title bar and borders add around the client area
    int line = 0;           // the height of a line of the font
    RECT all{};             // the whole text, drawn in the font
    bool closed = false;
};

RECT Measure(HFONT font, const char16_t* text, std::size_t length) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{};
    DrawTextW(dc, Wide(text), static_cast<int>(length), &r,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
}

void Prepare(Box& b) {
    const LOGFONTW font = MessageFontAt(b.dpi);
    b.font = CreateFontIndirectW(&font);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(b.owner, MONITOR_DEFAULTTONEAREST), &monitor);
    b.work = monitor.rcWork;
    AdjustFrameAt(b.frame, BoxStyle, WS_EX_DLGMODALFRAME, b.dpi);
    const std::size_t firstLength = std::min(b.text.find(u'\r'), b.text.size());
    b.names = std::min(firstLength + 2, b.text.size());
    b.line = Height(Measure(b.font, b.text.c_str(), firstLength));
    b.all = Measure(b.font, b.text.c_str(), b.text.size());
}

// The system's box lays itself out its own way around the text; eight lines
// of the font leave room for what it adds, its margins and its button row
// (under Wine six lines). It breaks a line wider than about half the screen
// into several, which could take it past the work area, so a long name takes
// the program's own box.
bool SystemBoxFits(const Box& b) {
    return Height(b.all) + 8 * b.line + Height(b.frame) <= Height(b.work) &&
           Width(b.all) <= Width(b.work) / 2;
}

// The icon at the top left, the first line beside it, the names under that
// as tall as the work area allows, the button centred below, all spaced by
// the font's line height. The box stands in the middle of the work area, as
// the system's does.
// The names' list as wide as its longest line, as long as the work area allows.
struct Room {
    int width;
    bool scrollsSideways;   // a name longer than that scrolls rather than breaks
};

Room NamesRoom(const Box& b) {
    const int left = b.line + MetricAt(SM_CXICON, b.dpi) + b.line;
    const int widest = Width(b.work) - Width(b.frame) - left - b.line;
    const int wanted = Width(b.all) + MetricAt(SM_CXVSCROLL, b.dpi) +
                       2 * MetricAt(SM_CXEDGE, b.dpi) + b.line;
    return {std::min(widest, wanted), wanted > widest};
}

void Arrange(HWND box, const Box& b, HWND icon, HWND text, HWND button, HWND names) {
    const int line = b.line;
    const int iconSize = MetricAt(SM_CXICON, b.dpi);
    const int left = line + iconSize + line;
    const Room room = NamesRoom(b);
    const int width = room.width;
    const int edges = 2 * MetricAt(SM_CYEDGE, b.dpi) +
                      (room.scrollsSideways ? MetricAt(SM_CYHSCROLL, b.dpi) : 0);
    const int rest = line + line + line / 2 + line + 2 * line + line;
    const int height =
        std::min(Height(b.all) - line + edges, Height(b.work) - Height(b.frame) - rest);
    const int namesTop = line + line + line / 2;
    const SIZE client{left + width + line, rest + height};
    const int outerWidth = client.cx + Width(b.frame);
    const int outerHeight = client.cy + Height(b.frame);
    SetWindowPos(box, nullptr, b.work.left + std::max(0, (Width(b.work) - outerWidth) / 2),
                 b.work.top + std::max(0, (Height(b.work) - outerHeight) / 2), outerWidth,
                 outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(icon, line, line, iconSize, iconSize, FALSE);
    MoveWindow(text, left, line, width, line, FALSE);
    MoveWindow(names, left, namesTop, width, height, FALSE);
    MoveWindow(button, (client.cx - 4 * line) / 2, namesTop + height + line, 4 * line, 2 * line,
               FALSE);
}

// The text control holds the whole text, as a message box's does, so readers
// read it all; only its first line shows. The button comes first in z-order,
// so the dialog gives it the focus; readers name an edit after a static text
// before it, so the names come next, or they would be read twice.
void Build(HWND box, Box& b) {
    SetWindowTextW(box, Wide(b.title));
    HWND button = AddBoxChild(box, L"BUTTON", OkCaption, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                           0, IDOK, b.font);
    const DWORD sideways = NamesRoom(b).scrollsSideways ? WS_HSCROLL | ES_AUTOHSCROLL : 0;
    HWND names = AddBoxChild(box, L"EDIT", b.text.c_str() + b.names,
                          WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | sideways,
                          WS_EX_CLIENTEDGE, NamesId, b.font);
    HWND icon = AddBoxChild(box, L"STATIC", u"", SS_ICON, 0, 0, b.font);
    if (b.dpi == SystemDpi()) {
        b.icon = LoadIconW(nullptr, IDI_EXCLAMATION);
    } else {
        const int size = MetricAt(SM_CXICON, b.dpi);
        b.icon = static_cast<HICON>(
            LoadImageW(nullptr, IDI_EXCLAMATION, IMAGE_ICON, size, size, 0));
    }
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(b.icon), 0);
    HWND text = AddBoxChild(box, L"STATIC", b.text.c_str(), SS_LEFT | SS_NOPREFIX, 0, TextId, b.font);
    Arrange(box, b, icon, text, button, names);
}

// What a message box puts on the clipboard for Ctrl+C.
std::u16string ClipboardText(const Box& b) {
    const char16_t rule[] = u"---------------------------\r\n";
    std::u16string out = rule;
    out.append(b.title).append(u"\r\n").append(rule).append(b.text).append(u"\r\n");
    out.append(rule).append(OkCaption).append(u"   \r\n").append(rule);
    return out;
}

void Copy(HWND box, const std::u16string& text) {
    if (!OpenClipboard(box)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (void* place = data != nullptr ? GlobalLock(data) : nullptr; place != nullptr) {
        std::memcpy(place, text.c_str(), bytes);
        GlobalUnlock(data);
        if (SetClipboardData(CF_UNICODETEXT, data) == nullptr) GlobalFree(data);
    }
    CloseClipboard();
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* b = reinterpret_cast<Box*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        Build(box, *reinterpret_cast<Box*>(lParam));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) b->closed = true;
        return TRUE;
    case WM_COPY:
        Copy(box, ClipboardText(*b));
        return TRUE;
    default:
        return FALSE;
    }
}

// False when the box could not be made.
bool ShowOwnBox(Box& b) {
    HWND box = CreateBox(b.owner, BoxProc, &b);
    if (box == nullptr) return false;
    MessageBeep(MB_ICONEXCLAMATION);
    RunBoxModal(b.owner, box, b.closed, true);
    return true;
}

}  // namespace

HWND CreateBox(HWND owner, DLGPROC proc, void* param) {
    struct alignas(DWORD) EmptyTemplate {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } shape{};
    shape.dialog.style = BoxStyle;
    shape.dialog.dwExtendedStyle = GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST;
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &shape.dialog, owner, proc,
                                      reinterpret_cast<LPARAM>(param));
}

HWND AddBoxChild(HWND box, const wchar_t* kind, const char16_t* text, DWORD style, DWORD exStyle,
                 int id, HFONT font) {
    HWND child = CreateWindowExW(exStyle, kind, Wide(text), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                 0, 0, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// Ctrl+C copies the whole box wherever its focus is, as in a message box.
void RunBoxModal(HWND owner, HWND box, const bool& closed, bool copies) {
    HWND focus = GetFocus();
    const bool ownerWasDisabled = EnableWindow(owner, FALSE) != FALSE;
    ShowWindow(box, SW_SHOW);
    MSG msg;
    while (!closed && IsWindow(box)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (copies && msg.message == WM_KEYDOWN && msg.wParam == 'C' &&
            GetKeyState(VK_CONTROL) < 0 && (msg.hwnd == box || IsChild(box, msg.hwnd))) {
            SendMessageW(box, WM_COPY, 0, 0);
        } else if (!IsDialogMessageW(box, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (!ownerWasDisabled) EnableWindow(owner, TRUE);
    if (IsWindow(box)) DestroyWindow(box);
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

}  // namespace ui::win32

namespace ui {

void WarningBox(Window& owner, const std::u16string& text, const std::u16string& title) {
    using namespace ui::win32;
    Box b{owner.impl().hwnd, text, title, owner.impl().dpi};
    Prepare(b);
    // The system's box, also when the own one cannot be made: the list is
    // then cut or wrapped, but not lost.
    if (SystemBoxFits(b) || !ShowOwnBox(b)) {
        MessageBoxW(b.owner, Wide(text), Wide(title), MB_OK | MB_ICONEXCLAMATION);
    }
    DeleteObject(b.font);
    if (b.icon != nullptr && b.dpi != SystemDpi()) DestroyIcon(b.icon);
}

}  // namespace ui

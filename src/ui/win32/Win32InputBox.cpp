// The box that asks for one line of text: a dialog of the program's own in
// the window's font, every part measured in lines of that font, so that it
// grows with the window's DPI. The prompt stands just before the text field
// in z-order, so screen readers name the field by it; a text refused shows
// its reason under the field, and readers are told of it as an alert.

#include <algorithm>

#include "ui/win32/Win32Internal.h"

namespace ui::win32 {
namespace {

constexpr int PromptId = 100;
constexpr int FieldId = 101;
constexpr int MistakeId = 102;

struct Ask {
    HWND owner;
    const InputBoxDesign& design;
    std::u16string& text;
    util::FunctionRef<std::u16string(std::u16string&)> check;
    HFONT font;
    bool closed = false;
    bool taken = false;
};

SIZE Extent(HDC dc, const char16_t* text) {
    RECT r{};
    DrawTextW(dc, Wide(text), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return {r.right - r.left, r.bottom - r.top};
}

// The prompt, the field under it, room for two lines of a reason, and OK and
// Cancel at the right below, spaced by the font's line; in the middle of the
// owner, kept on its monitor's work area.
void Build(HWND box, const Ask& a) {
    const InputBoxDesign& d = a.design;
    SetWindowTextW(box, Wide(d.title));
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, a.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight;
    const SIZE prompt = Extent(dc, d.prompt);
    const int buttonWidth =
        std::max<int>({Extent(dc, d.okCaption).cx, Extent(dc, d.cancelCaption).cx, 3 * line}) +
        2 * line;
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    const int margin = line;
    const int width = std::max<int>({prompt.cx, 32 * metrics.tmAveCharWidth, 2 * buttonWidth + line});
    const int fieldTop = margin + line + line / 3;
    const int fieldHeight = line + 2 * GetSystemMetrics(SM_CYEDGE) + 4;
    const int mistakeTop = fieldTop + fieldHeight + line / 2;
    const int buttonTop = mistakeTop + 2 * line + line / 2;
    const int buttonHeight = line * 7 / 4;
    const SIZE client{margin + width + margin, buttonTop + buttonHeight + margin};

    HWND promptLabel = AddBoxChild(box, L"STATIC", d.prompt, SS_LEFT, 0, PromptId, a.font);
    HWND field = AddBoxChild(box, L"EDIT", u"", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE, FieldId, a.font);
    if (d.maxLength > 0) SendMessageW(field, EM_SETLIMITTEXT, static_cast<WPARAM>(d.maxLength), 0);
    HWND mistake = AddBoxChild(box, L"STATIC", u"", SS_LEFT | SS_NOPREFIX, 0, MistakeId, a.font);
    HWND ok = AddBoxChild(box, L"BUTTON", d.okCaption, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0,
                       IDOK, a.font);
    HWND cancel = AddBoxChild(box, L"BUTTON", d.cancelCaption, WS_TABSTOP, 0, IDCANCEL, a.font);
    MoveWindow(promptLabel, margin, margin, width, line, FALSE);
    MoveWindow(field, margin, fieldTop, width, fieldHeight, FALSE);
    MoveWindow(mistake, margin, mistakeTop, width, 2 * line, FALSE);
    MoveWindow(cancel, margin + width - buttonWidth, buttonTop, buttonWidth, buttonHeight, FALSE);
    MoveWindow(ok, margin + width - 2 * buttonWidth - line / 2, buttonTop, buttonWidth,
               buttonHeight, FALSE);

    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, BoxStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    RECT over{};
    GetWindowRect(a.owner, &over);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(a.owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int left = std::clamp<int>((over.left + over.right - outerWidth) / 2, work.left,
                                     std::max<int>(work.left, work.right - outerWidth));
    const int top = std::clamp<int>((over.top + over.bottom - outerHeight) / 2, work.top,
                                    std::max<int>(work.top, work.bottom - outerHeight));
    SetWindowPos(box, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Refuse(HWND box, const std::u16string& mistake) {
    HWND reason = GetDlgItem(box, MistakeId);
    SetWindowTextW(reason, Wide(mistake));
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, reason, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, reason, OBJID_CLIENT, CHILDID_SELF);
    MessageBeep(MB_ICONEXCLAMATION);
    HWND field = GetDlgItem(box, FieldId);
    SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void Take(HWND box, Ask& a) {
    std::u16string typed = WindowText(GetDlgItem(box, FieldId));
    const std::u16string mistake = a.check(typed);
    if (!mistake.empty()) {
        Refuse(box, mistake);
        return;
    }
    a.text = std::move(typed);
    a.taken = true;
    a.closed = true;
}

INT_PTR CALLBACK AskProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* a = reinterpret_cast<Ask*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        Build(box, *reinterpret_cast<Ask*>(lParam));
        SetFocus(GetDlgItem(box, FieldId));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) Take(box, *a);
        if (LOWORD(wParam) == IDCANCEL) a->closed = true;
        // A reason stays until the text is changed.
        if (LOWORD(wParam) == FieldId && HIWORD(wParam) == EN_CHANGE) {
            SetWindowTextW(GetDlgItem(box, MistakeId), L"");
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace
}  // namespace ui::win32

namespace ui {

bool InputBox(Window& owner, const InputBoxDesign& design, std::u16string& text,
              util::FunctionRef<std::u16string(std::u16string&)> check) {
    using namespace ui::win32;
    Window::Impl& w = owner.impl();
    Ask a{w.hwnd, design, text, check, w.FontFor(design.font)};
    HWND box = CreateBox(w.hwnd, AskProc, &a);
    if (box == nullptr) return false;
    RunBoxModal(w.hwnd, box, a.closed, false);
    return a.taken;
}

}  // namespace ui

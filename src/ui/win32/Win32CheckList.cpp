// The sorted check-box list on Win32: an owner-drawn sorted list box whose
// item data is the tick, with a tooltip for the names it draws shortened.

#include "ui/MiddleEllipsis.h"
#include "ui/TypeToFind.h"
#include "ui/win32/Win32Internal.h"
#include "ui/win32/Win32ListAccessible.h"

#include <windowsx.h>

using namespace ui::win32;

namespace {

constexpr UINT EndUpdate = WM_APP + 1;
// Far from the ids the list box may use for timers of its own.
constexpr UINT_PTR TipTimer = 0x5054;
constexpr UINT_PTR TipTool = 1;

// LB_GETTEXT writes the terminator too, where a string keeps room for it.
// For an index with no item both answer LB_ERR, and the text is empty.
std::u16string ItemText(HWND list, int index) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0), u'\0');
    KeepWritten(text, SendMessageW(list, LB_GETTEXT, index,
                                   reinterpret_cast<LPARAM>(WideBuffer(text))));
    return text;
}

bool ItemChecked(HWND list, int index) { return SendMessageW(list, LB_GETITEMDATA, index, 0) == 1; }

// Where an item's name is drawn: after its check box, as tall as the item.
RECT LabelOf(const RECT& item) {
    const int box = item.bottom - item.top - 2;
    return {item.left + 1 + box + 3, item.top, item.right, item.bottom};
}

bool Fits(HDC dc, std::u16string_view text, int width) {
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                          static_cast<int>(text.size()), &size);
    return size.cx <= width;
}

void Toggle(HWND list, int index) {
    SendMessageW(list, LB_SETITEMDATA, index, ItemChecked(list, index) ? 0 : 1);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    InvalidateRect(list, &r, FALSE);
    NotifyTickChanged(list, index);
}

// An item as tall as a line of the list's font and a little more; its check
// box is as tall as the item.
void FitItemHeight(HWND list) {
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, metrics.tmHeight + 2);
}

}  // namespace

namespace ui {

struct CheckList::Impl {
    CheckList* self = nullptr;
    HWND hwnd = nullptr;
    ControlSink sink;
    bool updating = false;
    ListReader reader;
    std::u16string emptyText;
    TypedSearch search;
    Menu* menu = nullptr;
    // The tooltip with the whole name of an item drawn shortened.
    HWND tip = nullptr;
    int tipItem = -1;        // the item it shows, or -1 while hidden
    int hoverItem = -1;      // the item under the pointer, or -1
    bool menuOpen = false;   // no tooltip over the menu and what it opens
    std::u16string tipText;

    // Adding with redraw on repaints the whole list per item: suspend it and
    // let the posted message repaint once the synchronous work is done.
    void BeginUpdate() {
        if (updating) return;
        updating = true;
        SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
        PostMessageW(hwnd, EndUpdate, 0, 0);
    }

    void Draw(const DRAWITEMSTRUCT& item) const;
    bool PaintEmptyText() const;
    bool AskForMenu(LPARAM at);
    bool Shortened(int index) const;
    void ShowTip(int index);
    void HideTip();
    void Hover(POINT at);

    // Repainted once, however many items change.
    void TickAll(bool checked) {
        BeginUpdate();
        for (int i = 0, count = self->Count(); i < count; ++i) {
            if (ItemChecked(hwnd, i) != checked) Toggle(hwnd, i);
        }
    }
};

// The menu opens at the pointer; from the keyboard (at is -1) below the
// current item, or at the list's corner while that is out of view. A right
// click outside the items' area is left to the list: its scroll bar has a menu.
bool CheckList::Impl::AskForMenu(LPARAM at) {
    if (menu == nullptr) return false;
    HideTip();
    self->MenuOpening();
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        place = {};
        const LRESULT current = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
        RECT item{};
        if (current >= 0 && SendMessageW(hwnd, LB_GETITEMRECT, current,
                                         reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
            IntersectRect(&item, &item, &client)) {
            place = {item.left + item.bottom - item.top, item.bottom};
        }
        ClientToScreen(hwnd, &place);
    } else {
        POINT inside = place;
        ScreenToClient(hwnd, &inside);
        if (!PtInRect(&client, inside)) return false;
    }
    menuOpen = true;
    PopupMenuAt(GetParent(hwnd), *menu, place);
    menuOpen = false;
    return true;
}

void CheckList::Impl::Draw(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    if (static_cast<int>(item.itemID) < 0 && !emptyText.empty()) {
        // The focus of an empty list: its text stands where the first item would.
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (static_cast<int>(item.itemID) < 0) return;
    const int box = r.bottom - r.top - 2;
    RECT check{r.left + 1, r.top + 1, r.left + 1 + box, r.top + 1 + box};
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (ItemChecked(hwnd, static_cast<int>(item.itemID))) state |= DFCS_CHECKED;
    DrawFrameControl(dc, &check, DFC_BUTTON, state);
    const std::u16string text = ItemText(hwnd, static_cast<int>(item.itemID));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT label = LabelOf(r);
    const int width = label.right - label.left;
    const std::u16string shown =
        MiddleEllipsis(text, [dc, width](std::u16string_view part) { return Fits(dc, part, width); });
    DrawTextW(dc, Wide(shown), static_cast<int>(shown.size()), &label,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}

// Paints the empty text, centred under the top edge, while the list has no
// items; the list has erased its area.
bool CheckList::Impl::PaintEmptyText() const {
    if (emptyText.empty() || SendMessageW(hwnd, LB_GETCOUNT, 0, 0) > 0) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    InflateRect(&r, -2, -4);
    DrawTextW(dc, Wide(emptyText), -1, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(hwnd, &paint);
    return true;
}

bool CheckList::Impl::Shortened(int index) const {
    RECT item{};
    if (index < 0 || SendMessageW(hwnd, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) ==
                         LB_ERR) {
        return false;
    }
    const RECT label = LabelOf(item);
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    const bool fits = Fits(dc, ItemText(hwnd, index), label.right - label.left);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return !fits;
}

// The tooltip stands over the item's name, as if the name went on past the
// list; it lets the pointer through to the list, and goes after the time
// tooltips stay.
void CheckList::Impl::ShowTip(int index) {
    if (menuOpen || !Shortened(index)) {
        HideTip();
        return;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = TipTool;
    if (tip == nullptr) {
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, GetParent(hwnd),
                              nullptr, GetModuleHandleW(nullptr), nullptr);
        if (tip == nullptr) return;
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The list's font, made at the window's DPI.
    SendMessageW(tip, WM_SETFONT, SendMessageW(hwnd, WM_GETFONT, 0, 0), FALSE);
    tipText = ItemText(hwnd, index);
    tool.lpszText = WideBuffer(tipText);
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT item{};
    SendMessageW(hwnd, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    RECT place = LabelOf(item);
    MapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&place), 2);
    // The tip's text where the item's stands: its rectangle around that text.
    SendMessageW(tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&place));
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(place.left, place.top));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    tipItem = index;
    SetTimer(hwnd, TipTimer, static_cast<UINT>(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)),
             nullptr);
}

void CheckList::Impl::HideTip() {
    if (tipItem < 0) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = TipTool;
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    KillTimer(hwnd, TipTimer);
    tipItem = -1;
}

// The pointer moved to at: once it rests on another item, the system says so.
void CheckList::Impl::Hover(POINT at) {
    const int hit = ListItemAt(hwnd, at);
    if (hit == hoverItem) return;
    hoverItem = hit;
    if (tipItem != hit) HideTip();
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
}

namespace {

// Space ticks, Ctrl+A ticks all, letters find an item; the rest is the list box's.
LRESULT Keys(CheckList::Impl& list, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        // Letters find an item, in place of the list box's own search.
        const int found = FindTyped(list.search, *list.self, static_cast<char16_t>(wParam),
                                    static_cast<std::uint32_t>(GetMessageTime()));
        if (found >= 0) CallOriginal(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return 0;
    }
    // Once a press: the key's repeats change nothing.
    const bool repeat = (lParam & (1 << 30)) != 0;
    if (wParam == VK_SPACE) {
        const int current = static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
        if (!repeat && current >= 0) {
            Toggle(hwnd, current);
            list.self->Click(ui::ClickSource::Keyboard);
        }
        return 0;
    }
    // Ctrl+A; with Alt too it is AltGr, which types a letter.
    if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        if (!repeat) {
            list.TickAll(true);
            list.self->Click(ui::ClickSource::Keyboard);
        }
        return 0;
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* list = static_cast<CheckList::Impl*>(SinkOf(hwnd)->owner);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        list->HideTip();
        // A second quick click is a second press, not a double click.
        const LRESULT result = CallOriginal(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        const int hit = ListItemAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit >= 0) {
            Toggle(hwnd, hit);
            list->self->Click(ui::ClickSource::Mouse);
        }
        return result;
    }
    case WM_RBUTTONDOWN: {
        // The menu that follows is for the item pressed.
        const int hit = ListItemAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit >= 0) SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(hit), 0);
        break;
    }
    case WM_KEYDOWN:
    case WM_CHAR: {
        // A key that makes another item current shows its whole name, when shortened.
        const LRESULT before = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
        const LRESULT result = Keys(*list, hwnd, message, wParam, lParam);
        const LRESULT after = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
        if (after != before && GetFocus() == hwnd) list->ShowTip(static_cast<int>(after));
        return result;
    }
    case WM_MOUSEMOVE:
        list->Hover(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSEHOVER:
        if (list->hoverItem >= 0) list->ShowTip(list->hoverItem);
        return 0;
    case WM_MOUSELEAVE:
        list->hoverItem = -1;
        list->HideTip();
        return 0;
    case WM_TIMER:
        if (wParam != TipTimer) break;
        list->HideTip();
        return 0;
    case WM_KILLFOCUS:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        list->HideTip();
        break;
    case WM_CONTEXTMENU:
        if (list->AskForMenu(lParam)) return 0;
        break;
    case WM_PAINT:
        if (list->PaintEmptyText()) return 0;
        break;
    case EndUpdate:
        list->updating = false;
        SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        if (list->tip != nullptr) DestroyWindow(list->tip);
        list->tip = nullptr;
        list->tipItem = -1;
        break;
    default:
        break;
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ReadableListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* list = static_cast<CheckList::Impl*>(SinkOf(hwnd)->owner);
    return list->reader.Dispatch(ListProc, hwnd, message, wParam, lParam);
}

}  // namespace

CheckList::CheckList(Window& parent, const ListDesign& design) : impl_(std::make_unique<Impl>()) {
    Impl& l = *impl_;
    l.self = this;
    l.sink.draw = [this](const DRAWITEMSTRUCT& item) { impl_->Draw(item); };
    const DWORD style = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                        LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
    l.hwnd = CreateControl(parent, L"LISTBOX", u"", style, WS_EX_CLIENTEDGE, design.bounds,
                           design.tabIndex, 0, design.font, &l.sink);
    FitItemHeight(l.hwnd);
    l.sink.rescaled = [](HWND list) { FitItemHeight(list); };
    l.sink.owner = &l;
    l.reader.Attach(*this, [](CheckList& list, int index) {
        Toggle(list.impl().hwnd, index);
        list.Click(ClickSource::Mouse);
    });
    Subclass(l.hwnd, ReadableListProc);
}

CheckList::~CheckList() {
    if (impl_->tip != nullptr && IsWindow(impl_->tip)) DestroyWindow(impl_->tip);
    impl_->reader.Disconnect();
    Detach(impl_->hwnd);
}

void CheckList::Clear() {
    impl_->HideTip();
    const bool had = Count() > 0;
    impl_->BeginUpdate();
    SendMessageW(impl_->hwnd, LB_RESETCONTENT, 0, 0);
    if (had && !impl_->emptyText.empty()) NotifyDescriptionChanged(impl_->hwnd);
}

void CheckList::AddItem(const std::u16string& text) {
    impl_->BeginUpdate();
    // A new item's data, its tick, starts as 0.
    SendMessageW(impl_->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text)));
    if (Count() == 1 && !impl_->emptyText.empty()) NotifyDescriptionChanged(impl_->hwnd);
}

void CheckList::SetEmptyText(const std::u16string& text) {
    Impl& l = *impl_;
    if (text == l.emptyText) return;
    l.emptyText = text;
    InvalidateRect(l.hwnd, nullptr, TRUE);
    if (Count() == 0) NotifyDescriptionChanged(l.hwnd);
}

std::u16string CheckList::EmptyText() const { return impl_->emptyText; }

int CheckList::Count() const {
    return static_cast<int>(SendMessageW(impl_->hwnd, LB_GETCOUNT, 0, 0));
}

void CheckList::RemoveItem(int index) {
    impl_->HideTip();
    SendMessageW(impl_->hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    if (Count() == 0 && !impl_->emptyText.empty()) {
        InvalidateRect(impl_->hwnd, nullptr, TRUE);
        NotifyDescriptionChanged(impl_->hwnd);
    }
}

std::u16string CheckList::Item(int index) const { return ItemText(impl_->hwnd, index); }

bool CheckList::Checked(int index) const { return ItemChecked(impl_->hwnd, index); }

void CheckList::SetChecked(int index, bool checked) {
    if (index >= 0 && index < Count() && ItemChecked(impl_->hwnd, index) != checked) {
        Toggle(impl_->hwnd, index);
    }
}

int CheckList::Current() const {
    return static_cast<int>(SendMessageW(impl_->hwnd, LB_GETCURSEL, 0, 0));
}

void CheckList::SetCurrent(int index) {
    SendMessageW(impl_->hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CheckList::CheckAll(bool checked) {
    impl_->TickAll(checked);
    Click(ClickSource::Program);
}

void CheckList::SetContextMenu(Menu& menu) { impl_->menu = &menu; }

float CheckList::Left() const { return ControlGet(impl_->hwnd, Edge::Left); }
float CheckList::Width() const { return ControlGet(impl_->hwnd, Edge::Width); }
void CheckList::SetLeft(float twips) { ControlSet(impl_->hwnd, Edge::Left, twips); }
void CheckList::SetHeight(float twips) { ControlSet(impl_->hwnd, Edge::Height, twips); }

}  // namespace ui

// The sorted check-box list on Win32: an owner-drawn sorted list box whose
// item data is the tick.

#include "ui/TypeToFind.h"
#include "ui/win32/Win32Internal.h"
#include "ui/win32/Win32ListAccessible.h"

#include <windowsx.h>

using namespace ui::win32;

namespace {

constexpr UINT EndUpdate = WM_APP + 1;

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
    PopupMenuAt(GetParent(hwnd), *menu, place);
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
    RECT label{check.right + 3, r.top, r.right, r.bottom};
    DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &label,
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

namespace {

LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* list = static_cast<CheckList::Impl*>(SinkOf(hwnd)->owner);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A second quick click is a second press, not a double click.
        const LRESULT result = CallOriginal(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        const int hit = ListItemAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit >= 0) {
            Toggle(hwnd, hit);
            list->self->Click(ui::ClickSource::Mouse);
        }
        return result;
    }
    case WM_KEYDOWN: {
        // Once a press: the key's repeats change nothing.
        const bool repeat = (lParam & (1 << 30)) != 0;
        if (wParam == VK_SPACE) {
            const int current = static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
            if (!repeat && current >= 0) {
                Toggle(hwnd, current);
                list->self->Click(ui::ClickSource::Keyboard);
            }
            return 0;
        }
        // Ctrl+A; with Alt too it is AltGr, which types a letter.
        if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
            if (!repeat) {
                list->TickAll(true);
                list->self->Click(ui::ClickSource::Keyboard);
            }
            return 0;
        }
        break;
    }
    case WM_CHAR: {
        // Letters find an item, in place of the list box's own search.
        const int found = FindTyped(list->search, *list->self, static_cast<char16_t>(wParam),
                                    static_cast<std::uint32_t>(GetMessageTime()));
        if (found >= 0) CallOriginal(hwnd, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        return 0;
    }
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
    impl_->reader.Disconnect();
    Detach(impl_->hwnd);
}

void CheckList::Clear() {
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

std::u16string CheckList::Item(int index) const { return ItemText(impl_->hwnd, index); }

bool CheckList::Checked(int index) const { return ItemChecked(impl_->hwnd, index); }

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

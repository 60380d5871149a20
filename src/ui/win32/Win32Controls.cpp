// The text box, buttons, labels and menu on Win32.

#include <algorithm>

#include "ui/win32/Win32Internal.h"

namespace ui::win32 {

namespace {

using TabOrder = std::vector<std::pair<int, HWND>>;   // tab index and control, in z-order

TabOrder::iterator PlaceOf(TabOrder& order, HWND control) {
    return std::find_if(order.begin(), order.end(),
                        [control](const auto& entry) { return entry.second == control; });
}

}  // namespace

HWND CreateControl(Window& parent, const wchar_t* className, const char16_t* text,
                   DWORD style, DWORD exStyle, const Bounds& bounds, int tabIndex, int id,
                   const Font& font, ControlSink* sink) {
    Window::Impl& w = parent.impl();
    const float scale = w.twipsPerPixel;
    HWND control = CreateWindowExW(
        exStyle, className, Wide(text), style | WS_CHILD, ToPixels(bounds.left, scale),
        ToPixels(bounds.top, scale), ToPixels(bounds.width, scale),
        ToPixels(bounds.height, scale), w.hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sink));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.FontFor(font)), FALSE);
    w.placed.push_back({control, bounds, font});
    // The dialog manager walks the children in z-order: keep it the tab order,
    // each control after those of its index made before it.
    TabOrder& order = w.tabOrder;
    const auto at = std::find_if(order.begin(), order.end(),
                                 [tabIndex](const auto& entry) { return entry.first > tabIndex; });
    HWND after = at == order.begin() ? HWND_TOP : std::prev(at)->second;
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    order.insert(at, {tabIndex, control});
    return control;
}

void Subclass(HWND control, WNDPROC procedure) {
    SinkOf(control)->original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void Detach(HWND control) {
    if (!IsWindow(control)) return;
    if (ControlSink* sink = SinkOf(control); sink != nullptr && sink->original != nullptr) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sink->original));
    }
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
}

namespace {

RECT InParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

float EdgeOf(const RECT& r, Edge edge, float twipsPerPixel) {
    switch (edge) {
    case Edge::Left: return ToTwips(r.left, twipsPerPixel);
    case Edge::Top: return ToTwips(r.top, twipsPerPixel);
    case Edge::Width: return ToTwips(r.right - r.left, twipsPerPixel);
    case Edge::Height: return ToTwips(r.bottom - r.top, twipsPerPixel);
    }
    return 0;
}

void SetEdge(HWND hwnd, const RECT& was, Edge edge, float twips, float twipsPerPixel,
             UINT flags) {
    RECT r = was;
    const int pixels = ToPixels(twips, twipsPerPixel);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    switch (edge) {
    case Edge::Left: r.left = pixels; break;
    case Edge::Top: r.top = pixels; break;
    case Edge::Width: width = std::max(0, pixels); break;
    case Edge::Height: height = std::max(0, pixels); break;
    }
    if (r.left == was.left && r.top == was.top && width == was.right - was.left &&
        height == was.bottom - was.top) {
        return;
    }
    const UINT keep = edge == Edge::Left || edge == Edge::Top ? SWP_NOSIZE : SWP_NOMOVE;
    SetWindowPos(hwnd, nullptr, r.left, r.top, width, height,
                 keep | SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

float ControlGet(HWND control, Edge edge) {
    return EdgeOf(InParent(control), edge, TwipsPerPixelOf(control));
}

// The control paints itself at its new place; copying its old pixels there
// copies whatever the parent had not painted yet.
void ControlSet(HWND control, Edge edge, float twips) {
    SetEdge(control, InParent(control), edge, twips, TwipsPerPixelOf(control), SWP_NOCOPYBITS);
}

}  // namespace ui::win32

using namespace ui::win32;

namespace {

// A multi-line edit wants every key; Tab and Esc belong to the dialog manager.
LRESULT CALLBACK TextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        LRESULT code = CallOriginal(hwnd, message, wParam, lParam);
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE)) {
            code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        }
        return code;
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

}  // namespace

namespace ui {

struct TextBox::Impl {
    HWND hwnd = nullptr;
    ControlSink sink;
};

TextBox::TextBox(Window& parent, const TextBoxDesign& design) : impl_(std::make_unique<Impl>()) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (design.verticalScrollBar) style |= WS_VSCROLL;
    impl_->sink.command = [this](HWND, WORD code) {
        if (code == EN_CHANGE) Change();
    };
    if (design.buttonTextColour) impl_->sink.textColour = COLOR_BTNTEXT;
    impl_->hwnd = CreateControl(parent, L"EDIT", u"", style, WS_EX_CLIENTEDGE, design.bounds,
                                design.tabIndex, 0, design.font, &impl_->sink);
    if (design.maxLength > 0) SendMessageW(impl_->hwnd, EM_SETLIMITTEXT, design.maxLength, 0);
    Subclass(impl_->hwnd, TextProc);
}

TextBox::~TextBox() { Detach(impl_->hwnd); }

std::u16string TextBox::Text() const { return WindowText(impl_->hwnd); }
void TextBox::SetText(const std::u16string& text) { SetWindowTextW(impl_->hwnd, Wide(text)); }
bool TextBox::Visible() const { return IsWindowVisible(impl_->hwnd) != FALSE; }
void TextBox::SetFocus() {
    HWND edit = impl_->hwnd;
    ::SetFocus(edit);
    const WPARAM end = static_cast<WPARAM>(GetWindowTextLengthW(edit));
    SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}
float TextBox::Left() const { return ControlGet(impl_->hwnd, Edge::Left); }
float TextBox::Top() const { return ControlGet(impl_->hwnd, Edge::Top); }
float TextBox::Width() const { return ControlGet(impl_->hwnd, Edge::Width); }
float TextBox::Height() const { return ControlGet(impl_->hwnd, Edge::Height); }
void TextBox::SetLeft(float twips) { ControlSet(impl_->hwnd, Edge::Left, twips); }
void TextBox::SetTop(float twips) { ControlSet(impl_->hwnd, Edge::Top, twips); }
void TextBox::SetWidth(float twips) { ControlSet(impl_->hwnd, Edge::Width, twips); }
void TextBox::SetHeight(float twips) { ControlSet(impl_->hwnd, Edge::Height, twips); }

struct ButtonGroup::Impl {
    Window* parent = nullptr;
    ControlSink sink;                             // every button's
    std::vector<std::pair<int, HWND>> buttons;    // each one's index and control

    HWND Find(int index) const {
        for (const auto& [at, hwnd] : buttons) {
            if (at == index) return hwnd;
        }
        return nullptr;
    }
};

ButtonGroup::ButtonGroup(Window& parent) : impl_(std::make_unique<Impl>()) {
    impl_->parent = &parent;
    impl_->sink.command = [this](HWND control, WORD code) {
        if (code != BN_CLICKED) return;
        for (const auto& [index, hwnd] : impl_->buttons) {
            if (hwnd == control) return Click(index);
        }
    };
}

ButtonGroup::~ButtonGroup() {
    for (const auto& button : impl_->buttons) Detach(button.second);
}

// The cancel button carries the id the dialog manager sends for Esc.
void ButtonGroup::Add(int index, const ButtonDesign& design) {
    const int id = design.cancel ? IDCANCEL : 100 + index;
    HWND hwnd = CreateControl(*impl_->parent, L"BUTTON", design.caption,
                              WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, design.bounds,
                              design.tabIndex, id, design.font, &impl_->sink);
    impl_->buttons.push_back({index, hwnd});
}

float ButtonGroup::Top(int index) const { return ControlGet(impl_->Find(index), Edge::Top); }
float ButtonGroup::Height(int index) const {
    return ControlGet(impl_->Find(index), Edge::Height);
}
void ButtonGroup::SetLeft(int index, float twips) {
    ControlSet(impl_->Find(index), Edge::Left, twips);
}
void ButtonGroup::SetTop(int index, float twips) {
    ControlSet(impl_->Find(index), Edge::Top, twips);
}

struct Label::Impl {
    HWND hwnd = nullptr;
    Window::Impl* window = nullptr;
};

Label::Label(Window& parent, const LabelDesign& design) : impl_(std::make_unique<Impl>()) {
    impl_->window = &parent.impl();
    const DWORD style = SS_LEFT | (design.visible ? WS_VISIBLE : 0);
    impl_->hwnd = CreateControl(parent, L"STATIC", design.caption, style, 0, design.bounds,
                                design.tabIndex, 0, design.font, nullptr);
}

Label::~Label() = default;
void Label::Show() { ShowWindow(impl_->hwnd, SW_SHOWNA); }
void Label::Hide() { ShowWindow(impl_->hwnd, SW_HIDE); }
void Label::SetCaption(const std::u16string& caption) { SetWindowTextW(impl_->hwnd, Wide(caption)); }

// Readers name an edit after the static text just before it in z-order. A
// static takes no focus, so moving it there leaves the tab order as it is; the
// window's table moves it too, so controls made later still find their places.
void Label::Labels(TextBox& control) {
    HWND label = impl_->hwnd;
    HWND edit = control.impl().hwnd;
    HWND above = GetWindow(edit, GW_HWNDPREV);
    if (above == label) return;
    TabOrder& order = impl_->window->tabOrder;
    if (auto from = PlaceOf(order, label); from != order.end()) order.erase(from);
    const auto at = PlaceOf(order, edit);
    if (at == order.end()) return;
    order.insert(at, {at->first, label});
    SetWindowPos(label, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

Menu::Menu(Window&, const char16_t*) : impl_(std::make_unique<Impl>()) {
    impl_->menu = CreatePopupMenu();
}

Menu::~Menu() { DestroyMenu(impl_->menu); }

void MenuItem::Impl::Insert() {
    UINT place = 0;
    for (const MenuItem::Impl* item : menu->items) {
        if (item == this) break;
        if (item->visible) ++place;
    }
    if (caption[0] == u'-' && caption[1] == u'\0') {
        InsertMenuW(menu->menu, place, MF_BYPOSITION | MF_SEPARATOR, id, nullptr);
    } else {
        InsertMenuW(menu->menu, place,
                    MF_BYPOSITION | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id,
                    Wide(caption));
    }
}

MenuItem::MenuItem(Menu& menu, const char16_t* caption, bool enabled)
    : impl_(std::make_unique<Impl>()) {
    Menu::Impl& m = menu.impl();
    impl_->self = this;
    impl_->menu = &m;
    impl_->id = 1000 + static_cast<UINT>(m.items.size());
    impl_->caption = caption;
    impl_->enabled = enabled;
    m.items.push_back(impl_.get());
    impl_->Insert();
}

MenuItem::~MenuItem() = default;

void MenuItem::SetEnabled(bool enabled) {
    impl_->enabled = enabled;
    EnableMenuItem(impl_->menu->menu, impl_->id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void MenuItem::SetVisible(bool visible) {
    if (visible == impl_->visible) return;
    impl_->visible = visible;
    if (visible) {
        impl_->Insert();
    } else {
        RemoveMenu(impl_->menu->menu, impl_->id, MF_BYCOMMAND);
    }
}

}  // namespace ui

// The check-box list's accessible object. The list itself keeps what the
// standard object of a list box says of it; the items are answered here from
// the item model. COM and the accessibility DLLs are loaded when a reader
// first asks, so a program nobody reads starts as fast as before.

#include "ui/win32/Win32ListAccessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <cstring>

#include "platform/win32/LateDll_win.h"
#include "ui/ListAccessibility.h"

namespace ui::win32 {

struct ComFunctions {
    decltype(&::CoInitializeEx) initialize;
    decltype(&::CoUninitialize) uninitialize;
    decltype(&::CoDisconnectObject) disconnect;
    decltype(&::LresultFromObject) lresultFromObject;
    decltype(&::CreateStdAccessibleObject) createStandard;
    decltype(&::SysAllocStringLen) allocString;
};

namespace {

// The functions, or null when a DLL or a function is missing. Loaded once and kept.
const ComFunctions* Com() {
    static ComFunctions functions;
    static int loaded = 0;   // 1 loaded, -1 failed
    if (loaded != 0) return loaded == 1 ? &functions : nullptr;
    struct Entry {
        const wchar_t* library;
        const char* name;
    };
    static const Entry entries[] = {
        {L"ole32.dll", "CoInitializeEx"},
        {L"ole32.dll", "CoUninitialize"},
        {L"ole32.dll", "CoDisconnectObject"},
        {L"oleacc.dll", "LresultFromObject"},
        {L"oleacc.dll", "CreateStdAccessibleObject"},
        {L"oleaut32.dll", "SysAllocStringLen"},
    };
    static_assert(sizeof entries / sizeof entries[0] * sizeof(FARPROC) == sizeof functions);
    auto* slot = reinterpret_cast<unsigned char*>(&functions);
    loaded = 1;
    for (const Entry& entry : entries) {
        const HMODULE module = platform::win32::LoadSystemDll(entry.library);
        const FARPROC address = module != nullptr ? GetProcAddress(module, entry.name) : nullptr;
        if (address == nullptr) loaded = -1;
        std::memcpy(slot, &address, sizeof address);
        slot += sizeof address;
    }
    return loaded == 1 ? &functions : nullptr;
}

void SetEmpty(VARIANT* value) { value->vt = VT_EMPTY; }

void SetChild(VARIANT* value, LONG child) {
    value->vt = VT_I4;
    value->lVal = child;
}

int ItemCount(HWND list) {
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    return count > 0 ? static_cast<int>(count) : 0;
}

// The item with the caret, or -1.
int CaretItem(HWND list) {
    const int caret = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
    return caret >= 0 && caret < ItemCount(list) ? caret : -1;
}

}  // namespace

// Children are simple elements: child id i + 1 is item i, CHILDID_SELF the list.
class ListAccessible final : public IAccessible, public IOleWindow {
public:
    ListAccessible(HWND hwnd, CheckList& list, void (*activate)(CheckList&, int),
                   IAccessible* standard, const ComFunctions& com)
        : hwnd_(hwnd), list_(&list), activate_(activate), standard_(standard), com_(com) {}

    // From here on every call fails as a call to a disconnected object does.
    void Disconnect() {
        if (hwnd_ == nullptr) return;
        hwnd_ = nullptr;
        list_ = nullptr;
        standard_->Release();
        standard_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (riid == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&refs_);
        if (refs == 0) {
            Disconnect();
            delete this;
        }
        return static_cast<ULONG>(refs);
    }

    // IDispatch: late binding would go past the answers below, so there is none.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible. Each call on a child first asks Route: S_OK for an item,
    // S_FALSE for the list itself, which the standard object answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accParent(parent);
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        if (Gone()) return RPC_E_DISCONNECTED;
        *count = Count();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) return standard_->get_accChild(child, object);
        return route == S_OK ? S_FALSE : route;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return ItemText(child, name, false);
    }

    // The standard object of a list box checks the child itself.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accValue(child, value);
    }

    // An empty list tells why it is empty.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        if (description != nullptr && child.vt == VT_I4 && child.lVal == CHILDID_SELF &&
            Count() == 0) {
            const std::u16string text = list_->EmptyText();
            if (!text.empty()) {
                *description = com_.allocString(reinterpret_cast<const OLECHAR*>(text.data()),
                                                static_cast<UINT>(text.size()));
                return *description != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        return standard_->get_accDescription(child, description);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        SetEmpty(role);
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) return standard_->get_accRole(child, role);
        if (route == S_OK) SetChild(role, accessibility::RoleCheckButton);
        return route;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        SetEmpty(state);
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) return standard_->get_accState(child, state);
        if (route == S_OK) SetChild(state, static_cast<LONG>(Describe(index).state));
        return route;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accHelp(child, help);
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accHelpTopic(file, child, topic);
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accKeyboardShortcut(child, shortcut);
    }

    // The item with the caret while the list has the keyboard, else the list.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        SetEmpty(focus);
        if (Gone()) return RPC_E_DISCONNECTED;
        if (GetFocus() != hwnd_) return S_FALSE;
        SetChild(focus, CaretItem(hwnd_) + 1);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        SetEmpty(selection);
        return Gone() ? RPC_E_DISCONNECTED : standard_->get_accSelection(selection);
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return ItemText(child, action, true);
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->accSelect(flags, child);
    }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        *left = *top = *width = *height = 0;
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) return standard_->accLocation(left, top, width, height, child);
        if (route != S_OK) return route;
        RECT r = ItemRect(index);
        MapWindowPoints(hwnd_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }

    // Among the items of one column; from the list to its first or last item.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        SetEmpty(end);
        int index = 0;
        const HRESULT route = Route(start, index);
        if (FAILED(route)) return route;
        int to = -1;
        if (route == S_FALSE) {
            if (direction == NAVDIR_FIRSTCHILD) {
                to = 0;
            } else if (direction == NAVDIR_LASTCHILD) {
                to = Count() - 1;
            } else {
                return standard_->accNavigate(direction, start, end);
            }
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
            to = index + 1;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
            to = index - 1;
        } else if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) {
            return E_INVALIDARG;
        }
        if (to < 0 || to >= Count()) return S_FALSE;
        SetChild(end, to + 1);
        return S_OK;
    }

    // Screen coordinates: an item, the list's client area around them, or nothing.
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        SetEmpty(child);
        if (Gone()) return RPC_E_DISCONNECTED;
        POINT at{x, y};
        RECT client{};
        if (!IsWindowVisible(hwnd_) || !ScreenToClient(hwnd_, &at) ||
            !GetClientRect(hwnd_, &client) || !PtInRect(&client, at)) {
            return S_FALSE;
        }
        const int index = ListItemAt(hwnd_, at);
        SetChild(child, index >= 0 ? index + 1 : CHILDID_SELF);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) return standard_->accDoDefaultAction(child);
        if (route == S_OK) activate_(*list_, index);
        return route;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->put_accName(child, name);
    }

    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return Gone() ? RPC_E_DISCONNECTED : standard_->put_accValue(child, value);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        if (hwnd == nullptr) return E_POINTER;
        *hwnd = hwnd_;
        return Gone() ? RPC_E_DISCONNECTED : S_OK;
    }

    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    ~ListAccessible() = default;

    bool Gone() const { return hwnd_ == nullptr; }

    int Count() const { return ItemCount(hwnd_); }

    RECT ItemRect(int index) const {
        RECT r{};
        SendMessageW(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    // S_OK with index for an item, S_FALSE for the list, or the error to answer.
    HRESULT Route(const VARIANT& child, int& index) const {
        if (Gone()) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF) return S_FALSE;
        if (child.lVal < 1 || child.lVal > Count()) return E_INVALIDARG;
        index = static_cast<int>(child.lVal) - 1;
        return S_OK;
    }

    accessibility::ItemDescription Describe(int index) const {
        accessibility::ItemView view;
        view.selected = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0) == index;
        view.caret = CaretItem(hwnd_) == index;
        view.listFocused = GetFocus() == hwnd_;
        view.listEnabled = IsWindowEnabled(hwnd_) != FALSE;
        RECT client{};
        RECT item = ItemRect(index);
        GetClientRect(hwnd_, &client);
        view.inView = IsWindowVisible(hwnd_) != FALSE && IntersectRect(&item, &item, &client) != FALSE;
        return accessibility::DescribeItem(*list_, index, view);
    }

    // An item's name or default action from the model; the standard object's for the list.
    HRESULT ItemText(const VARIANT& child, BSTR* text, bool action) {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        int index = 0;
        const HRESULT route = Route(child, index);
        if (route == S_FALSE) {
            return action ? standard_->get_accDefaultAction(child, text)
                          : standard_->get_accName(child, text);
        }
        if (route != S_OK) return route;
        const accessibility::ItemDescription item = Describe(index);
        const std::u16string_view value = action ? item.defaultAction : item.name;
        *text = com_.allocString(reinterpret_cast<const OLECHAR*>(value.data()),
                                 static_cast<UINT>(value.size()));
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // Calls come on the list's thread: readers in other processes through its apartment.
    LONG refs_ = 1;
    HWND hwnd_;
    CheckList* list_;
    void (*activate_)(CheckList&, int);
    IAccessible* standard_;
    const ComFunctions& com_;
};

void ListReader::Attach(CheckList& list, void (*activate)(CheckList&, int)) {
    list_ = &list;
    activate_ = activate;
}

bool ListReader::Answer(HWND hwnd, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || list_ == nullptr) {
        return false;
    }
    if (object_ == nullptr) {
        com_ = Com();
        if (com_ == nullptr) return false;
        if (!comStarted_) {
            // In an apartment of many threads, calls would come on other threads
            // than the list's: then the list answers as a plain list box.
            if (FAILED(com_->initialize(nullptr, COINIT_APARTMENTTHREADED))) return false;
            comStarted_ = true;
        }
        IAccessible* standard = nullptr;
        if (FAILED(com_->createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&standard))) ||
            standard == nullptr) {
            return false;
        }
        object_ = new ListAccessible(hwnd, *list_, activate_, standard, *com_);
    }
    result = com_->lresultFromObject(__uuidof(IAccessible), wParam,
                                     static_cast<IAccessible*>(object_));
    return true;
}

void ListReader::Disconnect() {
    if (object_ != nullptr) {
        object_->Disconnect();
        com_->disconnect(static_cast<IAccessible*>(object_), 0);
        object_->Release();
        object_ = nullptr;
    }
    if (comStarted_) {
        com_->uninitialize();
        comStarted_ = false;
    }
}

namespace {

// Messages after which the caret may stand on another item.
bool MayMoveCaret(UINT message) {
    switch (message) {
    case WM_SETFOCUS:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case LB_SETCURSEL:
    case LB_SETCARETINDEX:
    case LB_SELECTSTRING:
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT ListReader::Dispatch(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam,
                             LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_GETOBJECT && Answer(hwnd, wParam, lParam, result)) return result;
    if (message == WM_NCDESTROY) Disconnect();
    // A press takes the focus before it moves the caret: the item it lands on
    // is announced when it is done, not the one the caret leaves.
    if (!MayMoveCaret(message) || (message == WM_SETFOCUS && pressing_)) {
        return procedure(hwnd, message, wParam, lParam);
    }
    const bool pressed = pressing_;
    pressing_ = pressing_ || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    const bool hadFocus = message != WM_SETFOCUS && GetFocus() == hwnd;
    const int before = CaretItem(hwnd);
    result = procedure(hwnd, message, wParam, lParam);
    pressing_ = pressed;
    const int caret = CaretItem(hwnd);
    if (GetFocus() == hwnd && caret >= 0 && (caret != before || !hadFocus)) {
        NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, caret + 1);
    }
    return result;
}

void NotifyTickChanged(HWND list, int index) {
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, index + 1);
}

void NotifyDescriptionChanged(HWND list) {
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, list, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace ui::win32

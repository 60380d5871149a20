// The check-box list's accessible object. The list itself keeps what the
// standard object of a list box says of it; the items are answered here from
// the item model. COM and the accessibility DLLs are loaded when a reader
// first asks, so a program nobody reads starts as fast as before.

#include "ui/win32/Win32ListAccessible.h"

#include <ole2.h>
#include <oleacc.h>

#include "ui/ListAccessibility.h"

namespace ui::win32 {

struct ComFunctions {
    decltype(&::CoInitializeEx) initialize = nullptr;
    decltype(&::CoUninitialize) uninitialize = nullptr;
    decltype(&::CoDisconnectObject) disconnect = nullptr;
    decltype(&::LresultFromObject) lresultFromObject = nullptr;
    decltype(&::CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&::SysAllocStringLen) allocString = nullptr;
};

namespace {

HMODULE LoadSystemLibrary(const wchar_t* name) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without its loader update does not know the flag.
    return module != nullptr ? module : LoadLibraryW(name);
}

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function) {
    const FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

// The functions, or null when a DLL or a function is missing. Loaded once and kept.
const ComFunctions* Com() {
    static ComFunctions functions;
    static int loaded = 0;   // 1 loaded, -1 failed
    if (loaded == 0) {
        const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
        const HMODULE automation = LoadSystemLibrary(L"oleaut32.dll");
        const HMODULE accessibility = LoadSystemLibrary(L"oleacc.dll");
        const bool all = Bind(ole, "CoInitializeEx", functions.initialize) &&
                         Bind(ole, "CoUninitialize", functions.uninitialize) &&
                         Bind(ole, "CoDisconnectObject", functions.disconnect) &&
                         Bind(accessibility, "LresultFromObject", functions.lresultFromObject) &&
                         Bind(accessibility, "CreateStdAccessibleObject", functions.createStandard) &&
                         Bind(automation, "SysAllocStringLen", functions.allocString);
        loaded = all ? 1 : -1;
    }
    return loaded == 1 ? &functions : nullptr;
}

void SetEmpty(VARIANT* value) {
    value->vt = VT_EMPTY;
}

void SetChild(VARIANT* value, LONG child) {
    value->vt = VT_I4;
    value->lVal = child;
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
        hwnd_ = nullptr;
        list_ = nullptr;
        if (standard_ != nullptr) standard_->Release();
        standard_ = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (riid == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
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

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->get_accParent(parent) : E_NOTIMPL;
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
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item: return S_FALSE;
        case Target::Self: return standard_ != nullptr ? standard_->get_accChild(child, object) : E_INVALIDARG;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return ItemText(child, name, false, &IAccessible::get_accName);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Delegate(&IAccessible::get_accValue, child, value);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Delegate(&IAccessible::get_accDescription, child, description);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        SetEmpty(role);
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item: SetChild(role, Describe(index).role); return S_OK;
        case Target::Self: return standard_ != nullptr ? standard_->get_accRole(child, role) : E_NOTIMPL;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        SetEmpty(state);
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item:
            SetChild(state, static_cast<LONG>(Describe(index).state));
            return S_OK;
        case Target::Self: return standard_ != nullptr ? standard_->get_accState(child, state) : E_NOTIMPL;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Delegate(&IAccessible::get_accHelp, child, help);
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->get_accHelpTopic(file, child, topic) : E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Delegate(&IAccessible::get_accKeyboardShortcut, child, shortcut);
    }

    // The item with the caret while the list has the keyboard, else the list.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        SetEmpty(focus);
        if (Gone()) return RPC_E_DISCONNECTED;
        if (GetFocus() != hwnd_) return S_FALSE;
        const int caret = Caret();
        SetChild(focus, caret >= 0 ? caret + 1 : CHILDID_SELF);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        SetEmpty(selection);
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->get_accSelection(selection) : E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return ItemText(child, action, true, &IAccessible::get_accDefaultAction);
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->accSelect(flags, child) : E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        *left = *top = *width = *height = 0;
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item: {
            RECT r = ItemRect(index);
            MapWindowPoints(hwnd_, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        }
        case Target::Self:
            return standard_ != nullptr ? standard_->accLocation(left, top, width, height, child)
                                        : E_NOTIMPL;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    // Among the items of one column; from the list to its first or last item.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        SetEmpty(end);
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        const Target target = Resolve(start, index);
        if (target == Target::Invalid) return E_INVALIDARG;
        const int count = Count();
        int to = -1;
        if (target == Target::Self) {
            if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) {
                return standard_ != nullptr ? standard_->accNavigate(direction, start, end)
                                            : E_NOTIMPL;
            }
            to = direction == NAVDIR_FIRSTCHILD ? 0 : count - 1;
        } else {
            switch (direction) {
            case NAVDIR_NEXT:
            case NAVDIR_DOWN: to = index + 1; break;
            case NAVDIR_PREVIOUS:
            case NAVDIR_UP: to = index - 1; break;
            case NAVDIR_LEFT:
            case NAVDIR_RIGHT:
            case NAVDIR_FIRSTCHILD:
            case NAVDIR_LASTCHILD: break;
            default: return E_INVALIDARG;
            }
        }
        if (to < 0 || to >= count) return S_FALSE;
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
        SetChild(child, CHILDID_SELF);
        const LRESULT hit = SendMessageW(hwnd_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
        const int index = static_cast<int>(LOWORD(hit));
        if (HIWORD(hit) == 0 && index < Count()) {
            const RECT item = ItemRect(index);
            if (PtInRect(&item, at)) SetChild(child, index + 1);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item:
            activate_(*list_, index);
            return S_OK;
        case Target::Self:
            return standard_ != nullptr ? standard_->accDoDefaultAction(child) : E_NOTIMPL;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->put_accName(child, name) : E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        if (Gone()) return RPC_E_DISCONNECTED;
        return standard_ != nullptr ? standard_->put_accValue(child, value) : E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override {
        if (hwnd == nullptr) return E_POINTER;
        *hwnd = hwnd_;
        return Gone() ? RPC_E_DISCONNECTED : S_OK;
    }

    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    enum class Target { Self, Item, Invalid };
    using StandardText = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);

    ~ListAccessible() = default;

    bool Gone() const { return hwnd_ == nullptr; }

    int Count() const {
        const LRESULT count = SendMessageW(hwnd_, LB_GETCOUNT, 0, 0);
        return count > 0 ? static_cast<int>(count) : 0;
    }

    int Caret() const {
        const int caret = static_cast<int>(SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0));
        return caret >= 0 && caret < Count() ? caret : -1;
    }

    RECT ItemRect(int index) const {
        RECT r{};
        SendMessageW(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    Target Resolve(const VARIANT& child, int& index) const {
        if (child.vt != VT_I4) return Target::Invalid;
        if (child.lVal == CHILDID_SELF) return Target::Self;
        if (child.lVal < 1 || child.lVal > Count()) return Target::Invalid;
        index = static_cast<int>(child.lVal) - 1;
        return Target::Item;
    }

    accessibility::ItemDescription Describe(int index) const {
        accessibility::ItemView view;
        view.selected = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0) == index;
        view.caret = Caret() == index;
        view.listFocused = GetFocus() == hwnd_;
        view.listEnabled = IsWindowEnabled(hwnd_) != FALSE;
        RECT client{};
        RECT item = ItemRect(index);
        GetClientRect(hwnd_, &client);
        view.inView = IsWindowVisible(hwnd_) != FALSE && IntersectRect(&item, &item, &client) != FALSE;
        return accessibility::DescribeItem(*list_, index, view);
    }

    // An item's name or default action from the model, the standard object's for the list.
    HRESULT ItemText(const VARIANT& child, BSTR* text, bool action, StandardText standard) {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        switch (Resolve(child, index)) {
        case Target::Item: {
            const accessibility::ItemDescription item = Describe(index);
            const std::u16string& value = action ? item.defaultAction : item.name;
            *text = com_.allocString(reinterpret_cast<const OLECHAR*>(value.data()),
                                     static_cast<UINT>(value.size()));
            return *text != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        case Target::Self: return standard_ != nullptr ? (standard_->*standard)(child, text) : S_FALSE;
        case Target::Invalid: break;
        }
        return E_INVALIDARG;
    }

    // Whatever the standard object of a list box says, for the list and its items.
    HRESULT Delegate(StandardText standard, const VARIANT& child, BSTR* text) {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        if (Gone()) return RPC_E_DISCONNECTED;
        int index = 0;
        if (Resolve(child, index) == Target::Invalid) return E_INVALIDARG;
        return standard_ != nullptr ? (standard_->*standard)(child, text) : S_FALSE;
    }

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
            // Calls into an apartment of many threads would come on other
            // threads than the list's: then the list answers as a plain list box.
            const HRESULT started = com_->initialize(nullptr, COINIT_APARTMENTTHREADED);
            if (FAILED(started)) return false;
            comStarted_ = true;
        }
        IAccessible* standard = nullptr;
        if (FAILED(com_->createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&standard)))) {
            standard = nullptr;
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

int CaretItem(HWND hwnd) {
    const int count = static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
    const int caret = static_cast<int>(SendMessageW(hwnd, LB_GETCARETINDEX, 0, 0));
    return count > 0 && caret >= 0 && caret < count ? caret : -1;
}

}  // namespace

LRESULT ListReader::Dispatch(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wParam,
                             LPARAM lParam) {
    if (message == WM_GETOBJECT) {
        LRESULT result = 0;
        if (Answer(hwnd, wParam, lParam, result)) return result;
    }
    if (message == WM_NCDESTROY) Disconnect();
    if (!MayMoveCaret(message)) return procedure(hwnd, message, wParam, lParam);
    const int before = CaretItem(hwnd);
    const LRESULT result = procedure(hwnd, message, wParam, lParam);
    if (GetFocus() == hwnd) {
        const int caret = CaretItem(hwnd);
        if (caret >= 0 && (caret != before || message == WM_SETFOCUS)) {
            NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, caret + 1);
        }
    }
    return result;
}

void NotifyTickChanged(HWND list, int index) {
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, list, OBJID_CLIENT, index + 1);
}

}  // namespace ui::win32

// The main window on Win32: its class and procedure, geometry in twips, the
// unload sequence, the pop-up menu and the message loop.
#include <algorithm>
#include <cmath>

#include "resources/resource.h"
#include "platform/RunningWindow.h"
#include "ui/PostedTasks.h"
#include "ui/win32/Win32Internal.h"
#include "version.h"

namespace ui::win32 {
namespace {

const wchar_t* const MainClass = platform::MainWindowClass;
const wchar_t OwnerClass[] = L"PellwynOwner";

Window::Impl* ImplOf(HWND hwnd) {
    return reinterpret_cast<Window::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control == nullptr) return 0;   // Enter without a default button, menu accelerators
    if (ControlSink* sink = SinkOf(control); sink != nullptr) {
        sink->command(control, HIWORD(wParam));
    }
    return 0;
}

// The window keeps the control that had the focus when it was deactivated and
// gives it back on activation, as a dialog does.
//
// A menu of the window's closes when the window loses the foreground. Under
// Wine a click elsewhere may reach another program instead of the menu: one
// opened by a press on the shell's icon cannot take the mouse from the shell,
// which holds it until the button goes up. That click activates the other
// program, and the menu closes then.
bool OnActivate(Window::Impl& w, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(w.hwnd, focus)) w.lastFocus = focus;
        if (w.menuOpen) PostMessageW(w.hwnd, WM_CANCELMODE, 0, 0);
        return false;
    }
    if (w.lastFocus == nullptr || !IsWindow(w.lastFocus) || !IsWindowVisible(w.lastFocus)) {
        return false;
    }
    SetFocus(w.lastFocus);
    return true;
}

// A report of the shell's on the notification icon, posted on by the window
// to itself with the mouse code as lParam.
constexpr UINT TrayReportMessage = WM_APP + 0x716;

void RaiseTrayReport(Window::Impl& w, LPARAM code) {
    w.self->MouseDown(1, 0, ToTwips(static_cast<int>(code)), 0.0f);
}

// The shell reports on the notification icon with message 513, the icon's id
// as wParam and the mouse code as lParam. A real press carries key flags and
// a position instead, and raises nothing.
//
// The shell sends its reports, and a sent message leaves the thread's message
// time at the last message it took from its queue. Wine stamps the keyboard
// focus it asks the X server for with that time when the window comes back;
// the server ignores a request older than its last change of focus, made when
// the window was hidden, and the keys go on to the shell. Posted on, the
// report is handled with the time it came.
void OnLeftButtonDown(Window::Impl& w, WPARAM wParam, LPARAM lParam) {
    const UINT code = LOWORD(lParam);
    const bool notification = w.notificationIcon != 0 && wParam == w.notificationIcon &&
                              HIWORD(lParam) == 0 && code >= WM_MOUSEFIRST &&
                              code <= WM_MOUSELAST;
    if (notification && !PostMessageW(w.hwnd, TrayReportMessage, 0, code)) {
        RaiseTrayReport(w, code);
    }
}

// Work handed back from other threads waits in the window's own queue; this
// message, whatever its parameters, only tells the window to run what is there.
constexpr UINT PostedTaskMessage = WM_APP + 0x715;

struct SlimLock {
    SRWLOCK srw = SRWLOCK_INIT;
    void lock() { AcquireSRWLockExclusive(&srw); }
    void unlock() { ReleaseSRWLockExclusive(&srw); }
};

bool WakeForTasks(NativeHandle window) {
    return PostMessageW(reinterpret_cast<HWND>(window), PostedTaskMessage, 0, 0) != FALSE;
}

// Never destroyed: exit() runs the static destructors while discovery's and
// the directory's workers may still post to it.
PostedTasks<SlimLock>& Posted = *new PostedTasks<SlimLock>(WakeForTasks);

NativeHandle HandleOf(HWND hwnd) { return reinterpret_cast<NativeHandle>(hwnd); }

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* impl = static_cast<Window::Impl*>(create->lpCreateParams);
        impl->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    Window::Impl* w = ImplOf(hwnd);
    if (w == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (w->taskbarCreated != 0 && message == w->taskbarCreated) {
        w->self->TaskbarCreated();
        return 0;
    }
    if (w->taskbarButtonCreated != 0 && message == w->taskbarButtonCreated) {
        w->self->TaskbarButtonCreated();
        return 0;
    }
    if (w->bringBack != 0 && message == w->bringBack) {
        w->self->BringBack();
        return 0;
    }
    if (message == PostedTaskMessage) {
        Posted.RunQueued(HandleOf(hwnd));
        return 0;
    }
    if (message == TrayReportMessage) {
        RaiseTrayReport(*w, lParam);
        return 0;
    }
    switch (message) {
    case WM_SIZE:
        ++w->sizeMessages;
        w->self->Resize();
        return 0;
    case WM_DPICHANGED:
        w->ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_ACTIVATE:
        if (OnActivate(*w, wParam)) return 0;
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (ControlSink* sink = SinkOf(item->hwndItem); sink != nullptr && sink->draw) {
            sink->draw(*item);
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLOREDIT: {
        ControlSink* sink = SinkOf(reinterpret_cast<HWND>(lParam));
        if (sink == nullptr || sink->textColour < 0) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(sink->textColour));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SETCURSOR:
        if (w->hourglass) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(*w, wParam, lParam);
        return 0;
    case WM_CLOSE:
        w->BeginUnload(CloseReason::CloseBox);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) w->BeginUnload(CloseReason::SessionEnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        Posted.Close(HandleOf(hwnd));
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog manager takes the keys that move the focus and press buttons.
void Deliver(const Window::Impl& w, MSG& msg) {
    if (IsWindow(w.hwnd) && IsDialogMessageW(w.hwnd, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void WaitForAll(const std::vector<NativeHandle>& handles) {
    for (NativeHandle handle : handles) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
    }
}

// A later start of a lower integrity (an ordinary one, when this runs
// elevated) may post the bring-back message, and only that (Windows 7 and later).
void LetBringBackThrough(HWND hwnd, UINT message) {
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    const auto allow = reinterpret_cast<Filter>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    if (allow != nullptr && message != 0) allow(hwnd, message, 1 /* MSGFLT_ALLOW */, nullptr);
}

void RegisterClasses(HINSTANCE instance, Window::Impl& w) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.hIcon = w.bigIcon;
    main.hIconSm = w.smallIcon;
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = MainClass;
    RegisterClassExW(&main);
    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = DefWindowProcW;
    owner.hInstance = instance;
    owner.lpszClassName = OwnerClass;
    RegisterClassExW(&owner);
}

}  // namespace

int ToPixels(float twips, float twipsPerPixel) {
    return static_cast<int>(std::lround(twips / static_cast<double>(twipsPerPixel)));
}

float ToTwips(int pixels, float twipsPerPixel) {
    return static_cast<float>(pixels) * twipsPerPixel;
}

float ScreenTwipsPerPixel() {
    static const float value = TwipsPerPixelAt(SystemDpi());
    return value;
}

int ToPixels(float twips) { return ToPixels(twips, ScreenTwipsPerPixel()); }
float ToTwips(int pixels) { return ToTwips(pixels, ScreenTwipsPerPixel()); }

float TwipsPerPixelOf(HWND control) {
    const Window::Impl* w = ImplOf(GetParent(control));
    return w != nullptr ? w->twipsPerPixel : ScreenTwipsPerPixel();
}

// The platform writes the terminator too, where a string keeps room for it.
std::u16string WindowText(HWND window) {
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)), u'\0');
    const int length = GetWindowTextW(window, WideBuffer(text), static_cast<int>(text.size() + 1));
    KeepWritten(text, length);
    return text;
}

}  // namespace ui::win32

using namespace ui::win32;

namespace ui {

void Window::Impl::BeginUnload(CloseReason reason) {
    if (unloading) return;
    if (!closing) {
        closing = true;
        self->Closing();
    }
    if (HoldClose(reason)) return;
    unloading = true;
    bool cancel = false;
    self->QueryUnload(cancel, reason);
    if (cancel) {
        unloading = false;
        return;
    }
    self->Unload();
    DestroyWindow(hwnd);
}

namespace {

bool ByDefault(const Font& font) { return font.face == nullptr || font.face[0] == u'\0'; }

bool SameFont(const Font& a, const Font& b) {
    if (ByDefault(a) || ByDefault(b)) return ByDefault(a) && ByDefault(b);
    return std::u16string_view(a.face) == b.face && a.points == b.points &&
           a.charset == b.charset;
}

}  // namespace

HFONT Window::Impl::FontFor(const Font& font) {
    if (ByDefault(font) && dpi == SystemDpi()) return DefaultFontAt(dpi);
    for (const auto& [madeFor, handle] : fonts) {
        if (SameFont(madeFor, font)) return handle;
    }
    HFONT made = nullptr;
    if (ByDefault(font)) {
        made = DefaultFontAt(dpi);
    } else {
        const int height = -static_cast<int>(std::lround(font.points * 20.0 / twipsPerPixel));
        made = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           Wide(font.face));
    }
    fonts.emplace_back(font, made);
    return made;
}

void Window::Impl::SetDpi(int value) {
    dpi = value;
    twipsPerPixel = TwipsPerPixelAt(value);
}

// The fonts of the old DPI go once no control uses them. The new size comes
// with WM_SIZE, whose Resize lays the controls out; one of the same size
// raises Resize here.
void Window::Impl::ChangeDpi(int value, const RECT& suggested) {
    if (value <= 0) return;
    SetDpi(value);
    const std::vector<std::pair<Font, HFONT>> old = std::move(fonts);
    fonts.clear();
    for (const Placed& p : placed) {
        SetWindowPos(p.control, nullptr, ToPixels(p.bounds.left, twipsPerPixel),
                     ToPixels(p.bounds.top, twipsPerPixel), ToPixels(p.bounds.width, twipsPerPixel),
                     ToPixels(p.bounds.height, twipsPerPixel),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        SendMessageW(p.control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(p.font)), FALSE);
        if (ControlSink* sink = SinkOf(p.control); sink != nullptr) sink->rescaled(p.control);
    }
    for (const auto& made : old) DeleteObject(made.second);
    const int before = sizeMessages;
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (sizeMessages == before) self->Resize();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

Window::Window(const WindowDesign& design) : impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.self = this;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    w.bigIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PELLWYN), IMAGE_ICON,
                                              32, 32, 0));
    w.smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PELLWYN),
                                                IMAGE_ICON, 16, 16, 0));
    RegisterClasses(instance, w);
    w.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    w.taskbarButtonCreated = RegisterWindowMessageW(L"TaskbarButtonCreated");
    w.bringBack = platform::BringBackMessage();
    w.owner = CreateWindowExW(0, OwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    const auto frame = [&](int dpi) {
        w.SetDpi(dpi);
        RECT r{0, 0, ToPixels(design.clientWidth, w.twipsPerPixel),
               ToPixels(design.clientHeight, w.twipsPerPixel)};
        AdjustFrameAt(r, style, exStyle, dpi);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    const SIZE size = frame(SystemDpi());
    CreateWindowExW(exStyle, MainClass, Wide(design.caption), style, CW_USEDEFAULT,
                    CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, &w);
    if (w.hwnd == nullptr) return;
    Posted.Open(HandleOf(w.hwnd));
    LetBringBackThrough(w.hwnd, w.bringBack);
    // Made on a monitor of another DPI than the system's.
    if (const int dpi = WindowDpi(w.hwnd); dpi != w.dpi) {
        const SIZE at = frame(dpi);
        SetWindowPos(w.hwnd, nullptr, 0, 0, at.cx, at.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

Window::~Window() {
    Impl& w = *impl_;
    if (w.hwnd != nullptr) Posted.Close(HandleOf(w.hwnd));
    if (w.hwnd != nullptr && IsWindow(w.hwnd)) {
        SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, 0);
        DestroyWindow(w.hwnd);
    }
    if (w.owner != nullptr) DestroyWindow(w.owner);
    for (const auto& made : w.fonts) DeleteObject(made.second);
    if (w.bigIcon != nullptr) DestroyIcon(w.bigIcon);
    if (w.smallIcon != nullptr) DestroyIcon(w.smallIcon);
}

void Window::Run() {
    Impl& w = *impl_;
    Load();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) Deliver(w, msg);
}

// The first display raises Resize, as every later change of size or state does.
// It raises it once before the window appears as well, so the controls move to
// their places while nothing of them is drawn yet.
void Window::Show() {
    Impl& w = *impl_;
    if (!w.displayed && !IsWindowVisible(w.hwnd)) Resize();
    const int before = w.sizeMessages;
    ShowWindow(w.hwnd, SW_SHOW);
    SetForegroundWindow(w.hwnd);
    if (!w.displayed) {
        w.displayed = true;
        if (w.sizeMessages == before) Resize();
    }
}

void Window::Hide() { ShowWindow(impl_->hwnd, SW_HIDE); }

namespace {

RECT Frame(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// The window's place is a point of the screen, in the screen's twips; its
// size is in its own, so it has the same size in twips on every monitor.
float FrameScale(const Window::Impl& w, Edge edge) {
    return edge == Edge::Left || edge == Edge::Top ? ScreenTwipsPerPixel() : w.twipsPerPixel;
}

float FrameGet(const Window::Impl& w, Edge edge) {
    return EdgeOf(Frame(w.hwnd), edge, FrameScale(w, edge));
}

void FrameSet(const Window::Impl& w, Edge edge, float twips) {
    SetEdge(w.hwnd, Frame(w.hwnd), edge, twips, FrameScale(w, edge), 0);
}

}  // namespace

float Window::Left() const { return FrameGet(*impl_, Edge::Left); }
float Window::Top() const { return FrameGet(*impl_, Edge::Top); }
float Window::Width() const { return FrameGet(*impl_, Edge::Width); }
float Window::Height() const { return FrameGet(*impl_, Edge::Height); }
void Window::SetLeft(float twips) { FrameSet(*impl_, Edge::Left, twips); }
void Window::SetTop(float twips) { FrameSet(*impl_, Edge::Top, twips); }
void Window::SetWidth(float twips) { FrameSet(*impl_, Edge::Width, twips); }
void Window::SetHeight(float twips) { FrameSet(*impl_, Edge::Height, twips); }

WindowState Window::State() const {
    if (IsIconic(impl_->hwnd)) return WindowState::Minimised;
    if (IsZoomed(impl_->hwnd)) return WindowState::Maximised;
    return WindowState::Normal;
}

void Window::SetState(WindowState state) {
    HWND hwnd = impl_->hwnd;
    switch (state) {
    case WindowState::Minimised:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case WindowState::Maximised:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case WindowState::Normal:
        // A window maximised before it was minimised restores to maximised first.
        if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        if (IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
        break;
    }
}

float Window::ClientWidth() const {
    RECT r{};
    GetClientRect(impl_->hwnd, &r);
    return ToTwips(r.right, impl_->twipsPerPixel);
}

float Window::ClientHeight() const {
    RECT r{};
    GetClientRect(impl_->hwnd, &r);
    return ToTwips(r.bottom, impl_->twipsPerPixel);
}

std::u16string Window::Caption() const { return WindowText(impl_->hwnd); }
void Window::SetCaption(const std::u16string& caption) {
    SetWindowTextW(impl_->hwnd, Wide(caption));
}
void Window::SetEnabled(bool enabled) { EnableWindow(impl_->hwnd, enabled ? TRUE : FALSE); }

// The shell gives a taskbar button to a visible window that has no owner, so
// the button goes away while the hidden owner window owns it. The shell looks
// again when the window is shown; hiding it hands the activation away, so a
// window that was in the foreground takes it back.
void Window::SetShowInTaskbar(bool show) {
    HWND hwnd = impl_->hwnd;
    const LONG_PTR owner = show ? 0 : reinterpret_cast<LONG_PTR>(impl_->owner);
    if (GetWindowLongPtrW(hwnd, GWLP_HWNDPARENT) == owner) return;
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    const bool foreground = GetForegroundWindow() == hwnd;
    if (visible) ShowWindow(hwnd, SW_HIDE);
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, owner);
    if (!visible) return;
    ShowWindow(hwnd, foreground ? SW_SHOW : SW_SHOWNA);
    if (foreground) SetForegroundWindow(hwnd);
}

NativeHandle Window::Handle() const { return reinterpret_cast<NativeHandle>(impl_->hwnd); }
NativeHandle Window::IconHandle() const {
    return reinterpret_cast<NativeHandle>(impl_->bigIcon);
}

void Window::SetPointer(Pointer pointer) {
    impl_->hourglass = pointer == Pointer::Hourglass;
    SetCursor(LoadCursorW(nullptr, impl_->hourglass ? IDC_WAIT : IDC_ARROW));
}

void Window::SetNotificationIcon(std::uint32_t id) { impl_->notificationIcon = id; }

void Window::PopupMenu(Menu& menu) {
    POINT at{};
    GetCursorPos(&at);
    win32::PopupMenuAt(impl_->hwnd, menu, at);
}

// The menu closes when the user clicks elsewhere only if the window is in the
// foreground; the posted WM_NULL lets a second pop-up work at once.
void win32::PopupMenuAt(HWND hwnd, Menu& menu, POINT at) {
    Window::Impl& w = *ImplOf(hwnd);
    SetForegroundWindow(hwnd);
    w.menuOpen = true;
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu.impl().menu, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, at.x,
                       at.y, 0, hwnd, nullptr));
    w.menuOpen = false;
    PostMessageW(hwnd, WM_NULL, 0, 0);
    for (MenuItem::Impl* item : menu.impl().items) {
        if (item->id == chosen) {
            item->self->Click();
            break;
        }
    }
}

void Window::RequestUnload() { impl_->BeginUnload(CloseReason::Code); }

const char16_t* AppTitle() { return PELLWYN_TITLE; }

float ScreenWidth() { return ToTwips(GetSystemMetrics(SM_CXSCREEN)); }
float ScreenHeight() { return ToTwips(GetSystemMetrics(SM_CYSCREEN)); }
float TwipsPerPixelX() { return ScreenTwipsPerPixel(); }

bool OnAnyMonitor(float left, float top, float width, float height) {
    const int x = ToPixels(left);
    const int y = ToPixels(top);
    const RECT r{x, y, x + std::max(1, ToPixels(width)), y + std::max(1, ToPixels(height))};
    return MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr;
}

Bounds WorkAreaNear(const Bounds& outer) {
    const int x = ToPixels(outer.left);
    const int y = ToPixels(outer.top);
    const RECT r{x, y, x + std::max(1, ToPixels(outer.width)), y + std::max(1, ToPixels(outer.height))};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    const RECT& work = info.rcWork;
    return {ToTwips(work.left), ToTwips(work.top), ToTwips(work.right - work.left),
            ToTwips(work.bottom - work.top)};
}

bool PostToWindow(NativeHandle window, util::Task task) {
    return Posted.Post(window, std::move(task));
}

}  // namespace ui

// Waiting for other threads' work while the window keeps answering.
namespace ui {

namespace {

// Dispatches what has arrived; false when that was WM_QUIT, whose code is kept.
bool DispatchPending(Window::Impl& w, int& quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitCode = static_cast<int>(msg.wParam);
            return false;
        }
        Deliver(w, msg);
    }
    return true;
}

}  // namespace

// The session may end as soon as the session-end message returns, so then the
// work is waited for here and the close goes on at once.
bool Window::Impl::HoldClose(CloseReason reason) {
    if (busy == 0) return false;
    if (reason != CloseReason::SessionEnd) {
        heldClose = true;
        heldReason = reason;
        return true;
    }
    for (const Wait* wait = waits; wait != nullptr; wait = wait->outer) WaitForAll(wait->open);
    return false;
}

// Waits with FALSE over the handles still open, so that messages are
// dispatched as they come, and drops each handle as it is signalled.
bool Window::WaitWhileBusy(const std::vector<NativeHandle>& handles) {
    static_assert(sizeof(NativeHandle) == sizeof(HANDLE), "the handles are waited on in place");
    Impl& w = *impl_;
    Impl::Wait wait{handles, w.waits};
    std::vector<NativeHandle>& open = wait.open;
    ++w.busy;
    w.waits = &wait;
    bool quit = false;
    int quitCode = 0;
    while (!open.empty()) {
        const auto n = static_cast<DWORD>(
            std::min<std::size_t>(open.size(), MAXIMUM_WAIT_OBJECTS - 1));
        const auto* waited = reinterpret_cast<const HANDLE*>(open.data());
        const DWORD woke =
            quit ? WaitForMultipleObjects(n, waited, FALSE, INFINITE)
                 : MsgWaitForMultipleObjects(n, waited, FALSE, INFINITE, QS_ALLINPUT);
        if (woke < WAIT_OBJECT_0 + n) {
            open[woke - WAIT_OBJECT_0] = open.back();   // the order they are waited in is no matter
            open.pop_back();
        } else if (woke == WAIT_OBJECT_0 + n && !quit) {
            quit = !DispatchPending(w, quitCode);
        } else {
            WaitForAll(open);
            open.clear();
        }
    }
    w.waits = wait.outer;
    --w.busy;
    if (quit) PostQuitMessage(quitCode);
    if (w.busy == 0 && w.heldClose) {
        w.heldClose = false;
        w.BeginUnload(w.heldReason);
    }
    return IsWindow(w.hwnd) != FALSE;
}

bool Window::Busy() const { return impl_->busy > 0; }

}  // namespace ui

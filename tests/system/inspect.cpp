// The system tests' eyes: reports what Windows knows of the program's windows
// as one JSON object on standard output.
//
//   inspect window [items]     the main windows, their controls and the focus;
//                              with items, the list's items and their ticks
//   inspect msgbox             the open message boxes with their texts
//   inspect tray HWND ID       whether the shell holds the notification icon
//   inspect taskbar            the taskbar's buttons and the notification icons
//   inspect screen             screen size, work area, DPI, frame metrics, computer name
//   inspect tray-delete HWND ID   removes a notification icon, as a shell restart does
//   inspect taskbar-created    broadcasts the shell's "TaskbarCreated"
//   inspect menu               the pop-up menus on the screen
//   inspect post HWND MSG WPARAM LPARAM    posts a message (to stand in for the shell)
//   inspect ping HWND          how long the window's thread takes to answer a message
//   inspect acc HWND           what a screen reader reads of the window's client
//                              object and its children (AccessibleObjectFromWindow)
//   inspect acc-do HWND CHILD  does the child's default action
//   inspect acc-hold HWND      holds the window's object until the window is gone,
//                              then prints what the object answers
//   inspect acc-events PID SECONDS [bare]   prints the focus, state-change and
//                              description-change events of the process as a
//                              screen reader hears them, one line each; bare:
//                              without asking the object about each, for
//                              events by the thousand
//   inspect acc-system-events PID SECONDS   the same for the system's events (sound,
//                              alert, foreground, dialog start and end) and the focus
//   inspect memory PID         the process's private bytes and working set
//   inspect item LIST INDEX    one item of a list box: its text, tick and place,
//                              with the list's count and top index
//   inspect acc-hit HWND X Y   the child of the window's client object at a
//                              point of the screen, and its name
//   inspect acc-dialog HWND    what a screen reader reads of a dialog as it comes
//                              up: the dialog's client object, each child
//                              window's, in z-order, and the focus
//   inspect tick LIST FIRST LAST   does the default action of the list's items
//                              FIRST to LAST (from 0), as a reader would
//   inspect clipboard          the clipboard's text and its formats
//   inspect acc-focus HWND     of a long list, through its client object: the
//                              child count, the focused child and its name
//   inspect acc-ticks HWND     the same and the ids of the checked children
//   inspect watch HWND SECONDS  prints the control's text and visibility at the
//                              start and at each change, one line each
//   inspect tooltips           the tooltips on the screen and their texts
//   inspect text-fit HWND [TEXT]   how the label's text (or TEXT) lays out in
//                              it in the program's font: its width, its lines
//   inspect dpi-changed HWND DPI X Y WIDTH HEIGHT   sends WM_DPICHANGED, as
//                              Windows does when the window moves to a monitor
//                              of another DPI, with that suggested rectangle
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string Quote(const std::wstring& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// GetWindowText does not ask a window of another process; WM_GETTEXT does.
std::wstring Text(HWND hwnd) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &got);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::string Rect(const RECT& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return buffer;
}

std::string Handle(HWND hwnd) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(
                                                    reinterpret_cast<ULONG_PTR>(hwnd)));
    return buffer;
}

std::string Number(long long value) { return std::to_string(value); }
const char* Bool(bool value) { return value ? "true" : "false"; }

struct Find {
    const wchar_t* name;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM data) {
    auto* f = reinterpret_cast<Find*>(data);
    if (ClassOf(hwnd) == f->name) f->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> TopLevel(const wchar_t* className) {
    Find find{className, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Every item's text, tick and rectangle. Each message to another process is a
// round trip through the wineserver, so the rectangles of the fixed-height list
// come from the top item's and the item height rather than one call each.
std::string ListItems(HWND list) {
    std::string out = "[";
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    RECT first{};
    SendMessageW(list, LB_GETITEMRECT, top, reinterpret_cast<LPARAM>(&first));
    const LONG height = first.bottom - first.top;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
        text.assign(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        const bool ticked = SendMessageW(list, LB_GETITEMDATA, i, 0) == 1;
        RECT r = first;
        r.top = first.top + (i - top) * height;
        r.bottom = r.top + height;
        if (i > 0) out += ",";
        out += "{\"text\":" + Quote(text) + ",\"ticked\":" + Bool(ticked) +
               ",\"rect\":" + Rect(r) + "}";
    }
    return out + "]";
}

bool withItems = false;

std::string Control(HWND hwnd, HWND parent) {
    RECT screen{};
    GetWindowRect(hwnd, &screen);
    RECT inParent = screen;
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&inParent), 2);
    std::string out = "{\"hwnd\":" + Handle(hwnd) + ",\"class\":" + Quote(ClassOf(hwnd)) +
                      ",\"text\":" + Quote(Text(hwnd)) + ",\"rect\":" + Rect(inParent) +
                      ",\"screen\":" + Rect(screen) +
                      ",\"visible\":" + Bool(IsWindowVisible(hwnd) != FALSE) +
                      ",\"id\":" + Number(GetDlgCtrlID(hwnd)) +
                      ",\"style\":" + Number(GetWindowLongW(hwnd, GWL_STYLE)) +
                      ",\"exstyle\":" + Number(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (ClassOf(hwnd) == L"ListBox") {
        out += ",\"count\":" + Number(static_cast<long long>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0)));
        if (withItems) out += ",\"items\":" + ListItems(hwnd);
    }
    if (ClassOf(hwnd) == L"Edit") {
        out += ",\"limit\":" + Number(static_cast<long long>(SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0)));
    }
    return out + "}";
}

std::string Focus(HWND top) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info);
    return Handle(info.hwndFocus);
}

int Windows() {
    std::string out = "{\"windows\":[";
    bool first = true;
    for (HWND hwnd : TopLevel(L"PellwynMain")) {
        RECT frame{};
        RECT client{};
        GetWindowRect(hwnd, &frame);
        GetClientRect(hwnd, &client);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
        out += first ? "" : ",";
        first = false;
        out += "{\"hwnd\":" + Handle(hwnd) + ",\"pid\":" + Number(pid) +
               ",\"text\":" + Quote(Text(hwnd)) + ",\"rect\":" + Rect(frame) +
               ",\"client\":" + Rect(client) +
               ",\"visible\":" + Bool(IsWindowVisible(hwnd) != FALSE) +
               ",\"iconic\":" + Bool(IsIconic(hwnd) != FALSE) +
               ",\"zoomed\":" + Bool(IsZoomed(hwnd) != FALSE) +
               ",\"enabled\":" + Bool(IsWindowEnabled(hwnd) != FALSE) +
               ",\"topmost\":" + Bool((exStyle & WS_EX_TOPMOST) != 0) +
               ",\"owner\":" + Handle(GetWindow(hwnd, GW_OWNER)) +
               ",\"style\":" + Number(GetWindowLongW(hwnd, GWL_STYLE)) +
               ",\"exstyle\":" + Number(exStyle) +
               ",\"foreground\":" + Bool(GetForegroundWindow() == hwnd) +
               ",\"focus\":" + Focus(hwnd) + ",\"controls\":[";
        bool firstChild = true;
        for (HWND child : Children(hwnd)) {
            out += firstChild ? "" : ",";
            firstChild = false;
            out += Control(child, hwnd);
        }
        out += "]}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

int MessageBoxes() {
    std::string out = "{\"boxes\":[";
    bool first = true;
    for (HWND box : TopLevel(L"#32770")) {
        if (!IsWindowVisible(box)) continue;
        out += first ? "" : ",";
        first = false;
        RECT frame{};
        GetWindowRect(box, &frame);
        out += "{\"hwnd\":" + Handle(box) + ",\"title\":" + Quote(Text(box)) +
               ",\"rect\":" + Rect(frame) + ",\"owner\":" + Handle(GetWindow(box, GW_OWNER)) +
               ",\"style\":" + Number(GetWindowLongW(box, GWL_STYLE)) +
               ",\"exstyle\":" + Number(GetWindowLongW(box, GWL_EXSTYLE)) +
               ",\"foreground\":" + Bool(GetForegroundWindow() == box) +
               ",\"focus\":" + Focus(box) + ",\"controls\":[";
        bool firstChild = true;
        for (HWND child : Children(box)) {
            out += firstChild ? "" : ",";
            firstChild = false;
            out += Control(child, box);
        }
        out += "]}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

int Tray(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = 0;
    const BOOL present = Shell_NotifyIconW(NIM_MODIFY, &data);
    std::printf("{\"present\":%s}\n", Bool(present != FALSE));
    return 0;
}

int Taskbar() {
    std::string out = "{\"buttons\":[";
    bool first = true;
    std::string icons = "\"icons\":[";
    bool firstIcon = true;
    for (HWND tray : TopLevel(L"Shell_TrayWnd")) {
        for (HWND child : Children(tray)) {
            RECT r{};
            GetWindowRect(child, &r);
            const std::wstring name = ClassOf(child);
            if (name == L"Button") {
                out += first ? "" : ",";
                first = false;
                out += "{\"for\":" + Number(static_cast<long long>(GetWindowLongPtrW(child, GWLP_ID))) +
                       ",\"visible\":" + Bool(IsWindowVisible(child) != FALSE) +
                       ",\"screen\":" + Rect(r) + "}";
            } else {
                icons += firstIcon ? "" : ",";
                firstIcon = false;
                icons += "{\"class\":" + Quote(name) + ",\"screen\":" + Rect(r) +
                         ",\"visible\":" + Bool(IsWindowVisible(child) != FALSE) + "}";
            }
        }
    }
    std::printf("%s],%s]}\n", out.c_str(), icons.c_str());
    return 0;
}

int Screen() {
    HDC dc = GetDC(nullptr);
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(computer, &size);
    MONITORINFO monitor{};   // the work area: the screen less the taskbar
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    std::printf("{\"computer\":%s,\"width\":%d,\"height\":%d,\"dpi\":%d,\"cxsize\":%d,\"cysize\":%d,"
                "\"cxframe\":%d,\"cyframe\":%d,\"cycaption\":%d,\"workarea\":%s}\n",
                Quote(computer).c_str(), GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(dc, LOGPIXELSX), GetSystemMetrics(SM_CXSIZE),
                GetSystemMetrics(SM_CYSIZE), GetSystemMetrics(SM_CXFRAME),
                GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION),
                Rect(monitor.rcWork).c_str());
    ReleaseDC(nullptr, dc);
    return 0;
}

HWND ParseHandle(const char* text) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(text, nullptr, 10)));
}

std::string Hresult(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\"%08lx\"", static_cast<unsigned long>(hr));
    return buffer;
}

VARIANT Child(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// The window's client object, as a screen reader asks for it.
HRESULT ClientObject(HWND hwnd, IAccessible*& acc) {
    return AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                      reinterpret_cast<void**>(&acc));
}

// A VARIANT answer: a child id, "object" for an object, null for nothing.
std::string Answer(VARIANT& v) {
    std::string out = v.vt == VT_I4 ? Number(v.lVal) : v.vt == VT_DISPATCH ? "\"object\"" : "null";
    VariantClear(&v);
    return out;
}

std::string Text(BSTR text, HRESULT hr) {
    std::string out = SUCCEEDED(hr) && text != nullptr ? Quote(std::wstring(text, SysStringLen(text)))
                                                       : "null";
    SysFreeString(text);
    return out;
}

// Name, description, role, state, default action and place of one child (or
// of the object, 0).
std::string Describe(IAccessible* acc, long id) {
    BSTR name = nullptr;
    BSTR description = nullptr;
    BSTR action = nullptr;
    VARIANT role;
    VARIANT state;
    VariantInit(&role);
    VariantInit(&state);
    const HRESULT nameResult = acc->get_accName(Child(id), &name);
    const HRESULT describedResult = acc->get_accDescription(Child(id), &description);
    const HRESULT actionResult = acc->get_accDefaultAction(Child(id), &action);
    acc->get_accRole(Child(id), &role);
    acc->get_accState(Child(id), &state);
    LONG x = 0, y = 0, w = 0, h = 0;
    const HRESULT located = acc->accLocation(&x, &y, &w, &h, Child(id));
    char place[96] = "null";
    if (SUCCEEDED(located)) std::snprintf(place, sizeof place, "[%ld,%ld,%ld,%ld]", x, y, w, h);
    std::string out = "{\"id\":" + Number(id) + ",\"name\":" + Text(name, nameResult) +
                      ",\"description\":" + Text(description, describedResult) +
                      ",\"role\":" + Answer(role) + ",\"state\":" + Answer(state) +
                      ",\"action\":" + Text(action, actionResult) + ",\"location\":" + place;
    if (SUCCEEDED(located) && id != CHILDID_SELF) {
        VARIANT hit;
        VariantInit(&hit);
        acc->accHitTest(x + w / 2, y + h / 2, &hit);
        out += ",\"hit\":" + Answer(hit);
    }
    return out + "}";
}

std::string Navigate(IAccessible* acc, long direction, long from) {
    VARIANT to;
    VariantInit(&to);
    acc->accNavigate(direction, Child(from), &to);
    return Answer(to);
}

int Accessible(HWND hwnd) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    const HRESULT hr = ClientObject(hwnd, acc);
    std::string out = "{\"hr\":" + Hresult(hr);
    if (SUCCEEDED(hr) && acc != nullptr) {
        LONG count = 0;
        acc->get_accChildCount(&count);
        VARIANT focus;
        VariantInit(&focus);
        acc->get_accFocus(&focus);
        out += ",\"self\":" + Describe(acc, CHILDID_SELF) + ",\"count\":" + Number(count) +
               ",\"focus\":" + Answer(focus) +
               ",\"first\":" + Navigate(acc, NAVDIR_FIRSTCHILD, CHILDID_SELF) +
               ",\"last\":" + Navigate(acc, NAVDIR_LASTCHILD, CHILDID_SELF) + ",\"next\":[";
        for (long id = 1; id <= count; ++id) {
            out += (id > 1 ? "," : "") + Navigate(acc, NAVDIR_NEXT, id);
        }
        out += "],\"previous\":[";
        for (long id = 1; id <= count; ++id) {
            out += (id > 1 ? "," : "") + Navigate(acc, NAVDIR_PREVIOUS, id);
        }
        out += "],\"children\":[";
        for (long id = 1; id <= count; ++id) out += (id > 1 ? "," : "") + Describe(acc, id);
        IDispatch* child = nullptr;
        const HRESULT childResult = acc->get_accChild(Child(1), &child);
        if (child != nullptr) child->Release();
        VARIANT beyond;
        VariantInit(&beyond);
        out += "],\"child1\":" + Hresult(childResult) +
               ",\"beyond\":" + Hresult(acc->get_accRole(Child(count + 1), &beyond));
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    CoUninitialize();
    return 0;
}

// What a screen reader hears as the description of the window's accessible object.
int AccessibleDescription(HWND hwnd) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    const HRESULT hr = ClientObject(hwnd, acc);
    std::string out = "{\"hr\":" + Hresult(hr);
    if (SUCCEEDED(hr) && acc != nullptr) {
        BSTR description = nullptr;
        const HRESULT described = acc->get_accDescription(Child(CHILDID_SELF), &description);
        out += ",\"described\":" + Hresult(described) +
               ",\"description\":" + Text(description, described);
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    CoUninitialize();
    return 0;
}

int ListItem(HWND list, int index) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    RECT screen = r;
    MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&screen), 2);
    std::printf("{\"count\":%ld,\"top\":%ld,\"text\":%s,\"ticked\":%s,\"rect\":%s,\"screen\":%s}\n",
                static_cast<long>(SendMessageW(list, LB_GETCOUNT, 0, 0)),
                static_cast<long>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)), Quote(text).c_str(),
                Bool(SendMessageW(list, LB_GETITEMDATA, index, 0) == 1), Rect(r).c_str(),
                Rect(screen).c_str());
    return 0;
}

int AccessibleHit(HWND hwnd, long x, long y) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    HRESULT hr = ClientObject(hwnd, acc);
    std::string out = "{\"hr\":" + Hresult(hr);
    if (SUCCEEDED(hr) && acc != nullptr) {
        VARIANT hit;
        VariantInit(&hit);
        hr = acc->accHitTest(x, y, &hit);
        const long id = hit.vt == VT_I4 ? hit.lVal : -1;
        out += ",\"hit\":" + Answer(hit);
        if (id > 0) {
            BSTR name = nullptr;
            const HRESULT named = acc->get_accName(Child(id), &name);
            out += ",\"name\":" + Text(name, named);
        }
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    CoUninitialize();
    return 0;
}

int AccessibleTicks(HWND hwnd, bool ticks) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    const HRESULT hr = ClientObject(hwnd, acc);
    std::string out = "{\"hr\":" + Hresult(hr);
    if (SUCCEEDED(hr) && acc != nullptr) {
        LONG count = 0;
        acc->get_accChildCount(&count);
        VARIANT focus;
        VariantInit(&focus);
        acc->get_accFocus(&focus);
        const long focused = focus.vt == VT_I4 ? focus.lVal : 0;
        out += ",\"count\":" + Number(count) + ",\"focus\":" + Answer(focus);
        if (focused > 0) {
            BSTR name = nullptr;
            const HRESULT named = acc->get_accName(Child(focused), &name);
            out += ",\"focus_name\":" + Text(name, named);
        }
        if (ticks) {
            out += ",\"checked\":[";
            bool first = true;
            for (long id = 1; id <= count; ++id) {
                VARIANT state;
                VariantInit(&state);
                acc->get_accState(Child(id), &state);
                if (state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_CHECKED) != 0) {
                    out += (first ? "" : ",") + Number(id);
                    first = false;
                }
                VariantClear(&state);
            }
            out += "]";
        }
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    CoUninitialize();
    return 0;
}

int AccessibleAction(HWND hwnd, long id) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    HRESULT hr = ClientObject(hwnd, acc);
    if (SUCCEEDED(hr) && acc != nullptr) {
        hr = acc->accDoDefaultAction(Child(id));
        acc->Release();
    }
    std::printf("{\"hr\":%s}\n", Hresult(hr).c_str());
    CoUninitialize();
    return 0;
}

// One window's client object as a reader reads it: role, name, value, state.
std::string WindowObject(HWND hwnd) {
    IAccessible* acc = nullptr;
    const HRESULT hr = ClientObject(hwnd, acc);
    if (FAILED(hr) || acc == nullptr) return "{\"hr\":" + Hresult(hr) + "}";
    BSTR value = nullptr;
    const HRESULT valueResult = acc->get_accValue(Child(CHILDID_SELF), &value);
    std::string out = Describe(acc, CHILDID_SELF);
    out.pop_back();
    out += ",\"value\":" + Text(value, valueResult) + "}";
    acc->Release();
    return out;
}

int AccessibleDialog(HWND dialog) {
    CoInitialize(nullptr);
    std::string out = "{\"self\":" + WindowObject(dialog) + ",\"focus\":" + Focus(dialog) +
                      ",\"children\":[";
    bool first = true;
    for (HWND child : Children(dialog)) {
        out += first ? "" : ",";
        first = false;
        out += "{\"hwnd\":" + Handle(child) + ",\"class\":" + Quote(ClassOf(child)) +
               ",\"id\":" + Number(GetDlgCtrlID(child)) +
               ",\"visible\":" + Bool(IsWindowVisible(child) != FALSE) +
               ",\"object\":" + WindowObject(child) + "}";
    }
    std::printf("%s]}\n", out.c_str());
    CoUninitialize();
    return 0;
}

// Ticks many items in one process: each default action is one call across.
int TickRange(HWND list, long first, long last) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    HRESULT hr = ClientObject(list, acc);
    long done = 0;
    for (long index = first; SUCCEEDED(hr) && acc != nullptr && index <= last; ++index) {
        hr = acc->accDoDefaultAction(Child(index + 1));
        if (SUCCEEDED(hr)) ++done;
    }
    if (acc != nullptr) acc->Release();
    std::printf("{\"hr\":%s,\"done\":%ld}\n", Hresult(hr).c_str(), done);
    CoUninitialize();
    return 0;
}

int Clipboard() {
    std::string formats = "[";
    std::string text = "null";
    for (int tries = 0; tries < 50 && !OpenClipboard(nullptr); ++tries) Sleep(20);
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        formats += (formats.size() > 1 ? "," : "") + Number(format);
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
            text = Quote(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    std::printf("{\"formats\":%s],\"text\":%s}\n", formats.c_str(), text.c_str());
    return 0;
}

struct Event {
    DWORD event;
    HWND hwnd;
    LONG object, child;
};
std::vector<Event> heard;

// Asking the object pumps messages, so further events would arrive inside this
// callback: they are only noted here and asked about in the order they came.
int AccessibleHeld(HWND hwnd) {
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    const HRESULT hr = ClientObject(hwnd, acc);
    LONG count = 0;
    if (acc != nullptr) acc->get_accChildCount(&count);
    std::printf("{\"held\":%s,\"count\":%ld}\n", Hresult(hr).c_str(), count);
    std::fflush(stdout);
    if (acc == nullptr) return 1;
    for (int i = 0; i < 600 && IsWindow(hwnd); ++i) Sleep(50);
    BSTR name = nullptr;
    VARIANT state;
    VariantInit(&state);
    const HRESULT counted = acc->get_accChildCount(&count);
    const HRESULT named = acc->get_accName(Child(1), &name);
    const HRESULT stated = acc->get_accState(Child(1), &state);
    const HRESULT done = acc->accDoDefaultAction(Child(1));
    SysFreeString(name);
    acc->Release();
    std::printf("{\"gone\":%s,\"count\":%s,\"name\":%s,\"state\":%s,\"action\":%s}\n",
                Bool(!IsWindow(hwnd)), Hresult(counted).c_str(), Hresult(named).c_str(),
                Hresult(stated).c_str(), Hresult(done).c_str());
    CoUninitialize();
    return 0;
}

bool clientOnly = true;   // the list's events; the dialogs' come from their windows too

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (!clientOnly || object == OBJID_CLIENT) heard.push_back({event, hwnd, object, child});
}

bool bare = false;

void Report(DWORD event, HWND hwnd, LONG object, LONG child) {
    std::string out = "{\"event\":" + Number(event) + ",\"hwnd\":" + Handle(hwnd) +
                      ",\"class\":" + Quote(ClassOf(hwnd)) + ",\"object\":" + Number(object) +
                      ",\"child\":" + Number(child);
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (!bare && SUCCEEDED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object),
                                            static_cast<DWORD>(child), &acc, &id)) &&
        acc != nullptr) {
        VARIANT state;
        VariantInit(&state);
        BSTR name = nullptr;
        BSTR description = nullptr;
        VARIANT role;
        VariantInit(&role);
        const HRESULT named = acc->get_accName(id, &name);
        const HRESULT described = acc->get_accDescription(id, &description);
        acc->get_accState(id, &state);
        acc->get_accRole(id, &role);
        out += ",\"name\":" + Text(name, named) + ",\"description\":" +
               Text(description, described) + ",\"state\":" + Answer(state) +
               ",\"role\":" + Answer(role);
        acc->Release();
    }
    std::printf("%s}\n", out.c_str());
    std::fflush(stdout);
}

// With system, what a reader hears as a window comes up: the system's events
// (sound, alert, foreground, dialog start and end) of any object, and the focus.
int AccessibleEvents(DWORD process, DWORD seconds, bool system) {
    CoInitialize(nullptr);
    clientOnly = !system;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, system ? EVENT_OBJECT_FOCUS
                                                                    : EVENT_OBJECT_STATECHANGE,
                                         nullptr, Heard, process, 0, WINEVENT_OUTOFCONTEXT);
    HWINEVENTHOOK described =
        system ? nullptr
               : SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE,
                                 nullptr, Heard, process, 0, WINEVENT_OUTOFCONTEXT);
    HWINEVENTHOOK systemHook = system ? SetWinEventHook(EVENT_SYSTEM_SOUND, EVENT_SYSTEM_DIALOGEND,
                                                        nullptr, Heard, process, 0,
                                                        WINEVENT_OUTOFCONTEXT)
                                      : nullptr;
    const bool listening = hook != nullptr && (!system || systemHook != nullptr);
    std::printf("{\"listening\":%s}\n", Bool(listening));
    std::fflush(stdout);
    const DWORD end = GetTickCount() + seconds * 1000;
    while (hook != nullptr && static_cast<LONG>(end - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - GetTickCount(), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        while (!heard.empty()) {
            const Event e = heard.front();
            heard.erase(heard.begin());
            Report(e.event, e.hwnd, e.object, e.child);
        }
    }
    if (hook != nullptr) UnhookWinEvent(hook);
    if (described != nullptr) UnhookWinEvent(described);
    if (systemHook != nullptr) UnhookWinEvent(systemHook);
    CoUninitialize();
    return 0;
}


// Polls a control every 10 ms: its text and whether it shows, at each change.
int Watch(HWND hwnd, DWORD seconds) {
    std::printf("{\"watching\":%s}\n", Bool(IsWindow(hwnd) != FALSE));
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    std::wstring lastText;
    int lastVisible = -1;
    while (IsWindow(hwnd) && GetTickCount() - start < seconds * 1000) {
        const std::wstring text = Text(hwnd);
        const int visible = IsWindowVisible(hwnd) != FALSE;
        if (text != lastText || visible != lastVisible) {
            std::printf("{\"ms\":%lu,\"text\":%s,\"visible\":%s}\n",
                        static_cast<unsigned long>(GetTickCount() - start), Quote(text).c_str(),
                        Bool(visible != 0));
            std::fflush(stdout);
            lastText = text;
            lastVisible = visible;
        }
        Sleep(10);
    }
    std::printf("{\"done\":true}\n");
    return 0;
}

int Tooltips() {
    std::string out = "{\"tips\":[";
    bool first = true;
    for (HWND tip : TopLevel(L"tooltips_class32")) {
        if (!IsWindowVisible(tip)) continue;
        RECT r{};
        GetWindowRect(tip, &r);
        out += first ? "" : ",";
        first = false;
        out += "{\"hwnd\":" + Handle(tip) + ",\"text\":" + Quote(Text(tip)) +
               ",\"screen\":" + Rect(r) + "}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

// The label's font as the program makes it: MS Sans Serif 9.75 points, Cyrillic.
int TextFit(HWND label, const std::wstring* given) {
    const std::wstring text = given != nullptr ? *given : Text(label);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    HFONT font = CreateFontW(-static_cast<int>(9.75 * dpi / 72.0 + 0.5), 0, 0, 0, FW_NORMAL,
                             FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             L"MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, font);
    RECT client{};
    GetClientRect(label, &client);
    SIZE one{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &one);
    // A static control of the SS_LEFT kind breaks its text at words.
    RECT laid = client;
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &laid,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_LEFT);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    std::printf("{\"text\":%s,\"dpi\":%d,\"width\":%ld,\"line\":%ld,\"laid_width\":%ld,"
                "\"laid_height\":%ld,\"client\":%s}\n",
                Quote(text).c_str(), dpi, one.cx, one.cy, laid.right - laid.left,
                laid.bottom - laid.top, Rect(client).c_str());
    return 0;
}

// The suggested rectangle lies in the window's own process, where Windows
// puts it.
int DpiChanged(HWND hwnd, int dpi, const RECT& suggested) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    void* there = process != nullptr ? VirtualAllocEx(process, nullptr, sizeof suggested,
                                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                                     : nullptr;
    const bool written = there != nullptr &&
                         WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr);
    DWORD_PTR result = 1;
    const bool sent = written && SendMessageTimeoutW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                                     reinterpret_cast<LPARAM>(there),
                                                     SMTO_ABORTIFHUNG, 10000, &result) != 0;
    if (there != nullptr) VirtualFreeEx(process, there, 0, MEM_RELEASE);
    if (process != nullptr) CloseHandle(process);
    std::printf("{\"sent\":%s,\"result\":%lu}\n", Bool(sent), static_cast<unsigned long>(result));
    return sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "window";
    if (command == "window") {
        withItems = argc > 2 && std::string(argv[2]) == "items";
        return Windows();
    }
    if (command == "msgbox") return MessageBoxes();
    if (command == "ping" && argc > 2) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        DWORD_PTR result = 0;
        const LRESULT answered = SendMessageTimeoutW(ParseHandle(argv[2]), WM_NULL, 0, 0,
                                                     SMTO_NORMAL, 10000, &result);
        QueryPerformanceCounter(&end);
        std::printf("{\"answered\":%s,\"ms\":%.1f}\n", Bool(answered != 0),
                    1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart));
        return 0;
    }
    if (command == "tray" && argc > 3) {
        return Tray(ParseHandle(argv[2]), static_cast<UINT>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (command == "taskbar") return Taskbar();
    if (command == "tray-delete" && argc > 3) {
        NOTIFYICONDATAW data{};
        data.cbSize = NOTIFYICONDATAW_V1_SIZE;
        data.hWnd = ParseHandle(argv[2]);
        data.uID = static_cast<UINT>(std::strtoul(argv[3], nullptr, 10));
        std::printf("{\"deleted\":%s}\n", Bool(Shell_NotifyIconW(NIM_DELETE, &data) != FALSE));
        return 0;
    }
    if (command == "taskbar-created") {
        // What the shell broadcasts when it has made its notification area anew;
        // sent, so every window has handled it when this returns.
        const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        const LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG,
                                                 5000, nullptr);
        std::printf("{\"sent\":%s}\n", Bool(sent != 0));
        return 0;
    }
    if (command == "menu") {
        std::string out = "{\"menus\":[";
        bool first = true;
        for (HWND menu : TopLevel(L"#32768")) {
            if (!IsWindowVisible(menu)) continue;
            RECT r{};
            GetWindowRect(menu, &r);
            out += first ? "" : ",";
            first = false;
            out += "{\"hwnd\":" + Handle(menu) + ",\"screen\":" + Rect(r) + "}";
        }
        std::printf("%s]}\n", out.c_str());
        return 0;
    }
    if (command == "screen") return Screen();
    if (command == "at" && argc > 3) {
        const POINT at{std::atoi(argv[2]), std::atoi(argv[3])};
        HWND hwnd = WindowFromPoint(at);
        RECT r{};
        GetWindowRect(hwnd, &r);
        std::printf("{\"hwnd\":%s,\"class\":%s,\"screen\":%s,\"parent\":%s}\n",
                    Handle(hwnd).c_str(), Quote(ClassOf(hwnd)).c_str(), Rect(r).c_str(),
                    Handle(GetParent(hwnd)).c_str());
        return 0;
    }
    if (command == "post" && argc > 5) {
        const BOOL posted = PostMessageW(ParseHandle(argv[2]),
                                         static_cast<UINT>(std::strtoul(argv[3], nullptr, 10)),
                                         std::strtoul(argv[4], nullptr, 10),
                                         std::strtol(argv[5], nullptr, 10));
        std::printf("{\"posted\":%s}\n", Bool(posted != FALSE));
        return 0;
    }
    if (command == "acc" && argc > 2) return Accessible(ParseHandle(argv[2]));
    if (command == "acc-description" && argc > 2) return AccessibleDescription(ParseHandle(argv[2]));
    if (command == "acc-do" && argc > 3) return AccessibleAction(ParseHandle(argv[2]), std::atol(argv[3]));
    if (command == "acc-hold" && argc > 2) return AccessibleHeld(ParseHandle(argv[2]));
    if (command == "acc-hit" && argc > 4) {
        return AccessibleHit(ParseHandle(argv[2]), std::atol(argv[3]), std::atol(argv[4]));
    }
    if (command == "acc-dialog" && argc > 2) return AccessibleDialog(ParseHandle(argv[2]));
    if (command == "tick" && argc > 4) {
        return TickRange(ParseHandle(argv[2]), std::atol(argv[3]), std::atol(argv[4]));
    }
    if (command == "clipboard") return Clipboard();
    if (command == "watch" && argc > 3) {
        return Watch(ParseHandle(argv[2]), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    }
    if (command == "tooltips") return Tooltips();
    if (command == "text-fit" && argc > 2) {
        // The text as typed, not through the 8-bit code page.
        int count = 0;
        LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
        std::wstring given = wide != nullptr && count > 3 ? wide[3] : L"";
        if (wide != nullptr) LocalFree(wide);
        return TextFit(ParseHandle(argv[2]), argc > 3 ? &given : nullptr);
    }
    if (command == "dpi-changed" && argc > 7) {
        const int x = std::atoi(argv[4]);
        const int y = std::atoi(argv[5]);
        const RECT suggested{x, y, x + std::atoi(argv[6]), y + std::atoi(argv[7])};
        return DpiChanged(ParseHandle(argv[2]), std::atoi(argv[3]), suggested);
    }
    if (command == "item" && argc > 3) return ListItem(ParseHandle(argv[2]), std::atoi(argv[3]));
    if (command == "acc-focus" && argc > 2) return AccessibleTicks(ParseHandle(argv[2]), false);
    if (command == "acc-ticks" && argc > 2) return AccessibleTicks(ParseHandle(argv[2]), true);
    if ((command == "acc-events" || command == "acc-system-events") && argc > 3) {
        bare = argc > 4 && std::string(argv[4]) == "bare";
        return AccessibleEvents(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)),
                                static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)),
                                command == "acc-system-events");
    }
    if (command == "memory" && argc > 2) {
        const DWORD pid = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        const BOOL got = process != nullptr &&
                         GetProcessMemoryInfo(process,
                                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                              sizeof counters);
        // Wine reports the swap as PrivateUsage; the committed private pages
        // of the address space are what Windows counts as private bytes.
        unsigned long long committed = 0;
        MEMORY_BASIC_INFORMATION region{};
        for (const char* at = nullptr;
             process != nullptr && VirtualQueryEx(process, at, &region, sizeof region) == sizeof region;
             at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
            if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
            if (region.RegionSize == 0) break;
        }
        if (process != nullptr) CloseHandle(process);
        std::printf("{\"ok\":%s,\"private_usage\":%llu,\"private_committed\":%llu,"
                    "\"working_set\":%llu}\n",
                    Bool(got != FALSE), static_cast<unsigned long long>(counters.PrivateUsage),
                    committed, static_cast<unsigned long long>(counters.WorkingSetSize));
        return 0;
    }
    std::fprintf(stderr, "usage: inspect window|msgbox|tray HWND ID|taskbar|screen|post ...\n");
    return 2;
}

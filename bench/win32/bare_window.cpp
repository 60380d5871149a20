// bare_window: the least a program can do to be what pellwyn.exe is on the
// screen: one window of the same size with an icon in the notification area.
// The start-up benchmark measures pellwyn.exe against it.
//
// Built with BARE_CONTROLS (bare_controls.exe), it also has the exe's
// manifest (common controls 6), font and eight controls in their places,
// doing nothing: what those alone take.
#include <windows.h>
#include <shellapi.h>
#ifdef BARE_CONTROLS
#include <commctrl.h>
#endif

namespace {

NOTIFYICONDATAW icon{};

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        Shell_NotifyIconW(NIM_DELETE, &icon);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

#ifdef BARE_CONTROLS
struct Control {
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style, exStyle;
    int left, top, width, height;
};

const Control controls[] = {
    {L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE,
     4, 36, 257, 185},
    {L"BUTTON", L"Отправить", WS_TABSTOP, 0, 4, 228, 125, 25},
    {L"BUTTON", L"Свернуть", WS_TABSTOP, 0, 268, 228, 125, 25},
    {L"BUTTON", L"Очистить", WS_TABSTOP, 0, 136, 228, 125, 25},
    {L"STATIC", L"Сообщение:", 0, 0, 4, 8, 85, 17},
    {L"STATIC", L"отправлено", 0, 0, 100, 8, 141, 17},
    {L"BUTTON", L"Обновить сеть", WS_TABSTOP, 0, 268, 4, 125, 25},
    {L"LISTBOX", L"",
     WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY,
     WS_EX_CLIENTEDGE, 268, 36, 125, 184},
};

void AddControls(HINSTANCE instance, HWND hwnd) {
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    for (const Control& c : controls) {
        HWND control = CreateWindowExW(c.exStyle, c.windowClass, c.text,
                                       WS_CHILD | WS_VISIBLE | c.style, c.left, c.top, c.width,
                                       c.height, hwnd, nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
#ifdef BARE_CONTROLS
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, exStyle = WS_EX_CONTROLPARENT;
#else
    const DWORD style = WS_OVERLAPPEDWINDOW, exStyle = 0;
#endif
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareWindow";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(exStyle, wc.lpszClassName, L"bare", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, 407, 292, nullptr, nullptr, instance, nullptr);
#ifdef BARE_CONTROLS
    AddControls(instance, hwnd);
#endif
    icon.cbSize = sizeof icon;
    icon.hWnd = hwnd;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = WM_APP;
    icon.hIcon = wc.hIcon;
    lstrcpyW(icon.szTip, L"bare");
    Shell_NotifyIconW(NIM_ADD, &icon);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
#ifdef BARE_CONTROLS
        if (IsDialogMessageW(hwnd, &msg)) continue;
#endif
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// bare_controls: bare_window with pellwyn.exe's controls: the same manifest
// (common controls 6), the same font and the same eight controls in their
// places, doing nothing. The start-up benchmark shows how much of the exe's
// start-up these alone take.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"BareControls";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, wc.lpszClassName, L"bare",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, 407, 292, nullptr, nullptr, instance, nullptr);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    for (const Control& c : controls) {
        HWND control = CreateWindowExW(c.exStyle, c.windowClass, c.text,
                                       WS_CHILD | WS_VISIBLE | c.style, c.left, c.top, c.width,
                                       c.height, hwnd, nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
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
        if (IsDialogMessageW(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(font);
    return 0;
}

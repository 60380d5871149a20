// list_floor NAMES: the fastest a bare program fills the same sorted,
// owner-drawn list box with the names of the file NAMES (UTF-8, one a line):
// redraw suspended during the fill, then one repaint. Prints milliseconds.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> ReadNames(const char* path) {
    std::vector<std::wstring> names;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return names;
    std::string text;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const int length = static_cast<int>(end - start);
        std::wstring name(static_cast<std::size_t>(length), L'\0');
        const int got = MultiByteToWideChar(CP_UTF8, 0, text.data() + start, length, name.data(), length);
        name.resize(static_cast<std::size_t>(got));
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (static_cast<int>(item->itemID) < 0) return TRUE;
        RECT r = item->rcItem;
        FillRect(item->hDC, &r, GetSysColorBrush(COLOR_WINDOW));
        RECT box{r.left + 1, r.top + 1, r.left + r.bottom - r.top - 1, r.bottom - 1};
        DrawFrameControl(item->hDC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
        wchar_t text[256];
        const int length = static_cast<int>(SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID,
                                                          reinterpret_cast<LPARAM>(text)));
        RECT label{box.right + 3, r.top, r.right, r.bottom};
        DrawTextW(item->hDC, text, length, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::vector<std::wstring> names = ReadNames(argv[1]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ListFloor";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"ListFloor", L"floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  500, 100, 420, 300, nullptr, nullptr, wc.hInstance, nullptr);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                                    LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                                270, 36, 125, 184, window, nullptr, wc.hInstance, nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 15);
    UpdateWindow(window);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : names) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    QueryPerformanceCounter(&end);
    std::printf("%.2f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                              static_cast<double>(frequency.QuadPart));
    DestroyWindow(window);
    return 0;
}

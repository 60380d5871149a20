// refresh_timer BUTTON LIST: presses the refresh button of a running
// pellwyn.exe and prints the milliseconds until its list is filled and
// repainted. The list suspends its redraw while it fills (WS_VISIBLE off);
// once it is back on, UpdateWindow returns when the paint is done.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HWND button = reinterpret_cast<HWND>(std::strtoul(argv[1], nullptr, 10));
    HWND list = reinterpret_cast<HWND>(std::strtoul(argv[2], nullptr, 10));
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageW(button, BM_CLICK, 0, 0);
    while ((GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE) == 0) Sleep(0);
    UpdateWindow(list);
    QueryPerformanceCounter(&end);
    std::printf("%.2f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                              static_cast<double>(frequency.QuadPart));
    return 0;
}

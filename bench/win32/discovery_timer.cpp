// discovery_timer BUTTON LIST N: presses the refresh button of a running
// pellwyn.exe and prints the milliseconds until its list holds N items.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    HWND button = reinterpret_cast<HWND>(std::strtoul(argv[1], nullptr, 10));
    HWND list = reinterpret_cast<HWND>(std::strtoul(argv[2], nullptr, 10));
    const LRESULT wanted = std::strtol(argv[3], nullptr, 10);
    timeBeginPeriod(1);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageW(button, BM_CLICK, 0, 0);
    for (;;) {
        DWORD_PTR count = 0;
        SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 1000, &count);
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (static_cast<LRESULT>(count) >= wanted) {
            std::printf("%.2f\n", ms);
            return 0;
        }
        if (ms > 20000) return 1;
        Sleep(1);
    }
}

// refresh_timer BUTTON PID: presses the refresh button of a running
// pellwyn.exe and prints the milliseconds until the program has filled and
// repainted its list, that is until its thread next finds nothing left to do.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HWND button = reinterpret_cast<HWND>(std::strtoul(argv[1], nullptr, 10));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE,
                                 std::strtoul(argv[2], nullptr, 10));
    if (process == nullptr) return 1;
    // The program is idle already; take that signal so the next one is new.
    WaitForInputIdle(process, 0);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SendMessageW(button, BM_CLICK, 0, 0);
    const DWORD waited = WaitForInputIdle(process, 120000);
    QueryPerformanceCounter(&end);
    CloseHandle(process);
    if (waited != 0) return 1;
    std::printf("%.2f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                              static_cast<double>(frequency.QuadPart));
    return 0;
}

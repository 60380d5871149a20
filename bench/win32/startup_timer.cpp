// startup_timer EXE: starts EXE and prints the milliseconds until it is on
// the screen: a visible top-level window of its own, painted, with the
// program waiting for input. Then closes the window as its close box would
// and waits for the program to end.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The first calls into the window manager connect this program to the
    // display, which takes longer than many a start-up: make them now.
    Search warm{0, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&warm));
    GetUpdateRect(GetDesktopWindow(), nullptr, FALSE);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 1;
    }
    Search search{process.dwProcessId, nullptr};
    for (int tries = 0; tries < 20000; ++tries) {
        if (WaitForInputIdle(process.hProcess, 30000) != 0) break;
        search.found = nullptr;
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr && !GetUpdateRect(search.found, nullptr, FALSE)) break;
        search.found = nullptr;
        Sleep(1);
    }
    QueryPerformanceCounter(&end);
    int status = 1;
    if (search.found != nullptr) {
        std::printf("%.2f\n", Milliseconds(start, end));
        status = 0;
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        status = 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// send_timer LIST EDIT BUTTON PID RUNS: ticks every computer of a running
// pellwyn.exe, types a text, then RUNS times presses «Отправить» and prints
// the milliseconds until the program's warning box is on the screen, one line
// a run, closing the box after each.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Search {
    DWORD pid;
    HWND box;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t name[16] = {};
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) &&
        lstrcmpW(name, L"#32770") == 0) {
        search->box = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND Box(DWORD pid) {
    Search search{pid, nullptr};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

HWND Handle(const char* text) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(text, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    HWND list = Handle(argv[1]);
    HWND edit = Handle(argv[2]);
    HWND button = Handle(argv[3]);
    const DWORD pid = std::strtoul(argv[4], nullptr, 10);
    const int runs = std::atoi(argv[5]);
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (SendMessageW(list, LB_GETITEMDATA, i, 0) == 1) continue;
        SendMessageW(list, LB_SETCURSEL, i, 0);
        SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    }
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Совещание в 15:00"));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        // Posted: the press returns only once the box is closed.
        PostMessageW(button, BM_CLICK, 0, 0);
        HWND box = nullptr;
        while ((box = Box(pid)) == nullptr) Sleep(1);
        QueryPerformanceCounter(&end);
        std::printf("%.1f\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                  static_cast<double>(frequency.QuadPart));
        std::fflush(stdout);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        while (Box(pid) != nullptr) Sleep(5);
        Sleep(200);
    }
    return 0;
}

// One window per session, as pellwyn.exe will keep it: a window program of
// class PellwynMain (so the inspection program lists it) that opens hidden
// unless another start has the name, in which case that one's window is
// brought back and this start exits with 7.
//   one_window_probe NAME [DELAY-MS [LINGER-MS]]
// DELAY-MS: how long it takes before its window exists; LINGER-MS: how long
// the process stays after its window has closed.
//   one_window_probe squat RECORD [STATE PROCESS WINDOW]
// Another program of the session: makes the named record Local\RECORD first,
// writes the three fields into it if given (WINDOW "desktop": the desktop
// window's handle), says so in squatting.txt and
// stays until it is ended.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "platform/RunningWindow.h"
#include "app/OneWindow.h"

namespace {

platform::WindowClaim claim = 0;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == platform::BringBackMessage()) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        return 0;
    }
    if (message == WM_CLOSE) {
        platform::PublishWindow(claim, 0);
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || count < 2) return 99;
    if (std::wstring(args[1]) == L"squat" && count > 2) {
        const std::wstring path = L"Local\\" + std::wstring(args[2]);
        const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                  12, path.c_str());
        auto* fields = static_cast<volatile LONG*>(
            MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 12));
        if (fields == nullptr) return 98;
        for (int i = 0; i < 3 && 3 + i < count; ++i) {
            fields[i] = static_cast<LONG>(std::wcstoul(args[3 + i], nullptr, 0));
        }
        // "desktop" for WINDOW: a window that exists, of another process.
        if (count > 5 && std::wstring(args[5]) == L"desktop") {
            fields[2] = static_cast<LONG>(reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
        }
        CloseHandle(CreateFileW(L"squatting.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        Sleep(INFINITE);
    }
    const std::u16string name = reinterpret_cast<const char16_t*>(args[1]);
    const DWORD delay = count > 2 ? std::wcstoul(args[2], nullptr, 10) : 0;
    const DWORD linger = count > 3 ? std::wcstoul(args[3], nullptr, 10) : 0;

    if (!OpenOneWindow(name, claim)) return 7;
    Sleep(delay);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"PellwynMain";
    RegisterClassW(&windowClass);
    const std::wstring title = L"one window " + std::wstring(args[1]);
    const HWND window = CreateWindowExW(0, L"PellwynMain", title.c_str(), WS_OVERLAPPEDWINDOW,
                                        100, 100, 300, 200, nullptr, nullptr, instance, nullptr);
    platform::PublishWindow(claim, reinterpret_cast<std::uintptr_t>(window));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Sleep(linger);
    platform::ReleaseWindowClaim(claim);
    return 0;
}

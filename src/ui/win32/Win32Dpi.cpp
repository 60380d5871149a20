// Pixels at a DPI. Windows 10 1607 tells each window's DPI and gives the
// metrics for any DPI; Windows 8.1 tells each monitor's; before that there is
// the system DPI only. At the system DPI the plain functions serve, so a
// window that never changes monitor sees what a system-aware one would.

#include "platform/win32/LateDll_win.h"
#include "ui/win32/Win32Internal.h"

namespace ui::win32 {
namespace {

// The members stand in the order of the names in UserDpiFunctions; change both together.
struct UserDpi {
    UINT(WINAPI* dpiForWindow)(HWND);
    BOOL(WINAPI* adjustForDpi)(RECT*, DWORD, BOOL, DWORD, UINT);
    BOOL(WINAPI* parametersForDpi)(UINT, UINT, void*, UINT, UINT);
    int(WINAPI* metricForDpi)(int, UINT);
};

// Callers test only the whole table for null and then use its members unchecked.
const UserDpi* UserDpiFunctions() {
    static const char* const names[] = {"GetDpiForWindow", "AdjustWindowRectExForDpi",
                                        "SystemParametersInfoForDpi", "GetSystemMetricsForDpi"};
    return platform::win32::LateFunctions<UserDpi>(L"user32.dll", names);
}

struct ShellDpi {
    HRESULT(WINAPI* dpiForMonitor)(HMONITOR, int kind, UINT* x, UINT* y);
};

const ShellDpi* ShellDpiFunctions() {
    static const char* const names[] = {"GetDpiForMonitor"};
    return platform::win32::LateFunctions<ShellDpi>(L"shcore.dll", names);
}

constexpr int EffectiveDpi = 0;   // MDT_EFFECTIVE_DPI

// Takes a value at the system DPI to dpi, rounded to the nearest and with its sign kept: at a
// system DPI of 96, a font height of -12 becomes -18 at 144.
int Scaled(int value, int dpi) { return MulDiv(value, dpi, SystemDpi()); }

}  // namespace

int SystemDpi() {
    // Asked once and kept for the life of the process; every comparison with the system DPI here
    // relies on it staying the same.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return value > 0 ? value : USER_DEFAULT_SCREEN_DPI;
    }();
    return dpi;
}

// A twip is 1/1440 inch, so 96 DPI gives 15 twips per pixel, 120 gives 12 and 144 gives 10. Zero
// or a negative DPI counts as 96, which avoids a division by zero.
float TwipsPerPixelAt(int dpi) {
    return 1440.0f / static_cast<float>(dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI);
}

int WindowDpi(HWND hwnd) {
    // The monitor is asked only where the per-window functions are absent. A zero from
    // dpiForWindow, its answer for an invalid handle, goes straight to the system DPI.
    if (const UserDpi* user = UserDpiFunctions(); user != nullptr) {
        const UINT dpi = user->dpiForWindow(hwnd);
        if (dpi > 0) return static_cast<int>(dpi);
    } else if (const ShellDpi* shell = ShellDpiFunctions(); shell != nullptr) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(shell->dpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST),
                                           EffectiveDpi, &x, &y)) &&
            x > 0) {
            return static_cast<int>(x);
        }
    }
    return SystemDpi();
}

int MetricAt(int index, int dpi) {
    if (dpi == SystemDpi()) return GetSystemMetrics(index);
    if (const UserDpi* user = UserDpiFunctions(); user != nullptr) {
        return user->metricForDpi(index, static_cast<UINT>(dpi));
    }
    // Without the per-DPI function the system's metric is scaled in proportion, which may differ
    // slightly from the real one.
    return Scaled(GetSystemMetrics(index), dpi);
}

// Grows rect in place from client area to whole window, for a window without a menu bar.
void AdjustFrameAt(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    const UserDpi* user = dpi == SystemDpi() ? nullptr : UserDpiFunctions();
    // Also taken when the call for the DPI fails; the frame then has its size at the system DPI.
    if (user == nullptr ||
        !user->adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
}

LOGFONTW MessageFontAt(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const UserDpi* user = dpi == SystemDpi() ? nullptr : UserDpiFunctions();
    if (user != nullptr && user->parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics,
                                                  &metrics, 0, static_cast<UINT>(dpi))) {
        return metrics.lfMessageFont;
    }
    // These metrics are for the system DPI, so the font's height is scaled below for any other.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW& font = metrics.lfMessageFont;
    if (dpi != SystemDpi()) font.lfHeight = Scaled(font.lfHeight, dpi);
    return font;
}

// The caller must delete the font made for another DPI, but need not delete the stock font.
HFONT DefaultFontAt(int dpi) {
    auto* stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (dpi == SystemDpi()) return stock;
    LOGFONTW font{};
    // Copies the stock font's description so that only the height differs.
    GetObjectW(stock, sizeof font, &font);
    font.lfHeight = Scaled(font.lfHeight, dpi);
    return CreateFontIndirectW(&font);
}

}  // namespace ui::win32

// Adding, removing and re-adding the tray icon, its tip, and what its
// notifications ask for.
#include "tray/TrayIcon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr std::size_t TipCharacters = 63;

// Code values of the shell's mouse notifications.
enum : int {
    MouseMove = 512,
    LeftDown = 513,
    LeftUp = 514,
    LeftDoubleClick = 515,
    RightDown = 516,
    RightUp = 517,
    RightDoubleClick = 518,
};

// The tip as it is, cut where it must be between characters, never inside a
// surrogate pair.
void FillTip(char16_t (&field)[64], const std::u16string& tip) {
    std::fill(std::begin(field), std::end(field), u' ');
    std::size_t n = std::min(tip.size(), TipCharacters);
    if (n < tip.size() && n > 0 && tip[n - 1] >= 0xD800 && tip[n - 1] <= 0xDBFF) --n;
    std::copy(tip.begin(), tip.begin() + static_cast<std::ptrdiff_t>(n), field);
    field[n] = u'\0';
}

// The toolkit hands the code over as pixels in twips, a product rounded to
// single precision in whichever way its arithmetic rounds. Taken back to
// pixels it is a whole number within far less than a pixel; anything
// further off is no code at all (0).
int MouseCode(float x) {
    const double pixels = static_cast<double>(x) / static_cast<double>(ui::TwipsPerPixelX());
    if (!(pixels > 0 && pixels < 65536)) return 0;
    const int code = static_cast<int>(pixels + 0.5);
    return std::fabs(pixels - code) < 1.0 / 64 ? code : 0;
}

}  // namespace

void TrayAdd(TrayRecords& tray, ui::Window& window) {
    platform::NotifyIconDataW& data = tray.TrayData;
    data.cbSize = sizeof data;
    data.hWnd = static_cast<std::uint32_t>(window.Handle());
    data.uID = TrayIconId;
    data.uFlags = platform::NifMessage | platform::NifIcon | platform::NifTip;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = static_cast<std::uint32_t>(window.IconHandle());
    FillTip(data.szTip, tray.TrayTip);
    window.SetNotificationIcon(TrayIconId);
    tray.IconShown = platform::Shell_NotifyIconW(platform::NimAdd, data) != 0;
}

void TrayRemove(TrayRecords& tray) {
    platform::Shell_NotifyIconW(platform::NimDelete, tray.TrayData);
}

// The shell refuses to add an icon it still holds, so a refused add asks
// whether the icon is there all the same.
void TrayRestore(TrayRecords& tray) {
    platform::NotifyIconDataW& data = tray.TrayData;
    tray.IconShown = platform::Shell_NotifyIconW(platform::NimAdd, data) != 0 ||
                     platform::Shell_NotifyIconW(platform::NimModify, data) != 0;
}

void TrayShowTip(TrayRecords& tray, const std::u16string& tip) {
    FillTip(tray.TrayData.szTip, tip);
    if (!tray.IconShown) return;
    platform::NotifyIconDataW tipOnly = tray.TrayData;
    tipOnly.uFlags = platform::NifTip;
    platform::Shell_NotifyIconW(platform::NimModify, tipOnly);
}

TrayAction DecodeTrayNotification(int, int, float x, float y) {
    if (y != 0) return TrayAction::Nothing;
    switch (MouseCode(x)) {
    case LeftDown: return TrayAction::Toggle;
    case RightDown: return TrayAction::PopUpMenu;
    default: return TrayAction::Nothing;
    }
}

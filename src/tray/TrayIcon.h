// The notification-area icon and its notifications.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Shell.h"
#include "ui/Toolkit.h"

constexpr std::uint32_t TrayIconId = 101;
// The shell tells of the icon with this message to the window: 513 is
// WM_LBUTTONDOWN, so a notification arrives as the window's own left-button
// press, with the shell's mouse code in its x (in twips, as the toolkit gives
// every MouseDown) and 0 in its y. DecodeTrayNotification reads it back.
constexpr std::uint32_t TrayCallbackMessage = 513;

struct TrayRecords {
    std::u16string TrayTip;
    platform::NotifyIconDataW TrayData{};
    bool IconShown = false;           // the shell took the icon
};

// Puts window's icon with tray's tip into the notification area; the window
// raises MouseDown for its notifications.
void TrayAdd(TrayRecords& tray, ui::Window& window);
void TrayRemove(TrayRecords& tray);
// Adds the icon again to a notification area the shell has re-created.
void TrayRestore(TrayRecords& tray);
// Puts tip on the icon while it is there, without adding it again (the
// progress of a send while the window is hidden); TrayShowTip(tray,
// tray.TrayTip) brings the usual tip back. An icon added again later keeps
// the tip last shown.
void TrayShowTip(TrayRecords& tray, const std::u16string& tip);

// What a notification about the icon asks for.
enum class TrayAction { Nothing, Toggle, PopUpMenu };
TrayAction DecodeTrayNotification(int button, int shift, float x, float y);

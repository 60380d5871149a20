// The notification-area icon and its notifications.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Shell.h"

struct Form1;

constexpr std::uint32_t TrayIconId = 101;
constexpr std::uint32_t TrayCallbackMessage = 513;

struct TrayRecords {
    std::u16string TrayTip;
    platform::NotifyIconDataA TrayData{};
    bool IconShown = false;           // the shell took the icon
};

void TrayAdd(Form1& form);
void TrayRemove(Form1& form);
// Adds the icon again to a notification area the shell has re-created.
void TrayRestore(Form1& form);
// Puts tip on the icon while it is there, without adding it again (the
// progress of a send while the window is hidden); TrayShowTip(tray,
// tray.TrayTip) brings the usual tip back. An icon added again later keeps
// the tip last shown.
void TrayShowTip(TrayRecords& tray, const std::u16string& tip);
void DecodeTrayNotification(Form1& form, int button, int shift, float x, float y);

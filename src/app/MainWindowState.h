// The main window's own record; it lives as long as the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Taskbar.h"
#include "ui/WindowGeometry.h"

struct MainWindowState {
    bool WindowShown = false;
    std::u16string LocalComputerName;
    std::u16string FailedComputers;   // each name followed by CR LF
    // The send under way; counts posted for any other are dropped.
    std::uint32_t SendNumber = 0;
    bool ProgressShown = false;       // «Отправка: k из n» stands in for «отправлено»
    std::u16string ProgressCaption;   // the last of them, for the tray's tip on hiding
    platform::TaskbarHandle Taskbar = 0;   // the taskbar button's list, once it has one
    std::u16string PositionKey;
    // The outer geometry last captured in the normal state, twips.
    std::int32_t SavedWidth = 0;
    std::int32_t SavedHeight = 0;
    std::int32_t SavedLeft = 0;
    std::int32_t SavedTop = 0;
    // A stored geometry moved into the work area at start: the record is
    // rewritten only once the window has left it.
    bool PositionFitted = false;
    WindowGeometry FittedGeometry;
};

inline WindowGeometry SavedGeometry(const MainWindowState& state) {
    return {state.SavedWidth, state.SavedHeight, state.SavedLeft, state.SavedTop};
}

inline void KeepSavedGeometry(MainWindowState& state, const WindowGeometry& geometry) {
    state.SavedWidth = geometry.Width;
    state.SavedHeight = geometry.Height;
    state.SavedLeft = geometry.Left;
    state.SavedTop = geometry.Top;
}

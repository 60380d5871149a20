// The main window's own record; it lives as long as the window.
#pragma once

#include <cstdint>
#include <string>

struct MainWindowState {
    bool WindowShown = false;
    std::u16string LocalComputerName;
    std::u16string FailedComputers;   // each name followed by CR LF
    std::u16string PositionKey;
    // The outer geometry last captured in the normal state, twips.
    std::int32_t SavedWidth = 0;
    std::int32_t SavedHeight = 0;
    std::int32_t SavedLeft = 0;
    std::int32_t SavedTop = 0;
};

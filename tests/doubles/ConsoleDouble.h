// The console and the standard handles in memory, for the unit tests: which
// console the program was started from, what it prints, what its standard
// input holds, and the boxes it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Console.h"

namespace doubles {

struct ConsoleSettings {
    bool parentConsole = false;     // the starting process has a console
    bool standardOutput = false;    // a file or a pipe, with or without a console
    bool writeFails = false;
    platform::InputRead input = platform::InputRead::NotRedirected;
    std::string inputBytes;         // what a redirected input holds
    std::uint32_t ansiCodePage = 1251;
    std::uint32_t consoleCodePage = 866;

    int attaches = 0;
    std::vector<std::u16string> lines;            // printed, in order
    std::vector<std::u16string> errors;           // printed on the standard error, in order
    std::vector<std::size_t> reads;               // most, for each read of the input
    std::vector<std::pair<std::u16string, std::u16string>> boxes;   // title, text
};
ConsoleSettings& Console();
void ResetConsole();

}  // namespace doubles

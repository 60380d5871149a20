// The console in memory. The console's code page is 866, as on a Russian
// Windows: its Cyrillic letters at least.
#include "ConsoleDouble.h"

namespace doubles {

ConsoleSettings& Console() {
    static ConsoleSettings settings;
    return settings;
}

void ResetConsole() { Console() = ConsoleSettings{}; }

}  // namespace doubles

namespace platform {

using doubles::Console;

bool AttachParentConsole() {
    ++Console().attaches;
    return Console().parentConsole;
}

bool WriteLine(std::u16string_view line) {
    auto& console = Console();
    const bool somewhere = console.standardOutput || (console.parentConsole && console.attaches);
    if (!somewhere || console.writeFails) return false;
    console.lines.emplace_back(line);
    return true;
}

InputRead ReadStandardInput(std::size_t most, std::string& bytes) {
    auto& console = Console();
    console.reads.push_back(most);
    bytes.clear();
    if (console.input == InputRead::Read && console.inputBytes.size() > most) {
        bytes = console.inputBytes.substr(0, most + 1);
        return InputRead::TooLong;
    }
    if (console.input == InputRead::Read) bytes = console.inputBytes;
    return console.input;
}

std::u16string FromConsoleCodePage(std::string_view bytes) {
    std::u16string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += static_cast<char16_t>(b);
        } else if (b <= 0xAF) {
            text += static_cast<char16_t>(0x410 + (b - 0x80));
        } else if (b >= 0xE0 && b <= 0xEF) {
            text += static_cast<char16_t>(0x440 + (b - 0xE0));
        } else if (b == 0xF0 || b == 0xF1) {
            text += b == 0xF0 ? u'Ё' : u'ё';
        } else {
            text += u'?';
        }
    }
    return text;
}

void ShowInformation(const char16_t* title, std::u16string_view text) {
    Console().boxes.emplace_back(title, std::u16string(text));
}

}  // namespace platform

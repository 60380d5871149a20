// The console in memory, with the code pages of a Russian Windows: 1251 and 866.
#include "ConsoleDouble.h"

#include "platform/Text.h"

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

namespace {

bool WriteTo(std::vector<std::u16string>& printed, std::u16string_view line) {
    auto& console = Console();
    const bool somewhere = console.standardOutput || (console.parentConsole && console.attaches);
    if (!somewhere || console.writeFails) return false;
    printed.emplace_back(line);
    return true;
}

// Code page 866, bytes 0x80 to 0xFF.
const char16_t Cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

}  // namespace

bool WriteLine(std::u16string_view line) { return WriteTo(Console().lines, line); }

bool WriteErrorLine(std::u16string_view line) { return WriteTo(Console().errors, line); }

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

std::uint32_t ConsoleCodePage() { return Console().consoleCodePage; }
std::uint32_t AnsiCodePage() { return Console().ansiCodePage; }

bool KnownCodePage(std::uint32_t codePage) { return codePage == 866 || codePage == 1251; }

// 866 and 1251 whole; any other code page as 1251.
std::u16string FromCodePage(std::uint32_t codePage, std::string_view bytes) {
    if (codePage != 866) return FromAnsi(bytes);
    std::u16string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text += b < 0x80 ? static_cast<char16_t>(b) : Cp866High[b - 0x80];
    }
    return text;
}

void ShowInformation(const char16_t* title, std::u16string_view text) {
    Console().boxes.emplace_back(title, std::u16string(text));
}

}  // namespace platform

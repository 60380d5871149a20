// Checking a computer's name as typed: blanks, forbidden characters, empty
// parts and Windows' lengths.
#include "network/NameCheck.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000'; }

// What no computer name, DNS name or address holds, besides blanks.
constexpr std::u16string_view Forbidden = u"\\/:*?\"<>|,;";

std::u16string LongerThan(const char16_t* most, bool part) {
    std::u16string text = part ? u"Часть имени между точками длиннее " : u"Имя длиннее ";
    return text.append(most).append(u" знаков: Windows не допускает таких имён.");
}

std::u16string Mistake(std::u16string_view name) {
    if (name.empty()) return u"Введите имя компьютера.";
    for (const char16_t c : name) {
        if (Blank(c)) return u"В имени компьютера не может быть пробелов.";
        if (c < 0x20 || c == 0x7F) return u"В имени компьютера не может быть управляющих знаков.";
        if (Forbidden.find(c) != std::u16string_view::npos) {
            return u"В имени компьютера не может быть знака «" + std::u16string(1, c) + u"».";
        }
    }
    if (name.size() > MostNameUnits) return LongerThan(u"253", false);
    const bool dotted = name.find(u'.') != std::u16string_view::npos;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find(u'.', start);
        const std::size_t end = dot == std::u16string_view::npos ? name.size() : dot;
        // A last dot, as in "host.corp.", closes a full DNS name.
        if (end == start && !(dot == std::u16string_view::npos && start > 0)) {
            return u"Между точками в имени компьютера должны быть знаки.";
        }
        if (end - start > MostLabelUnits) return LongerThan(u"63", dotted);
        if (dot == std::u16string_view::npos) return {};
        start = dot + 1;
        if (start == name.size()) return {};
    }
}

}  // namespace

CheckedName CheckComputerName(std::u16string_view typed) {
    while (!typed.empty() && Blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && Blank(typed.back())) typed.remove_suffix(1);
    if (typed.size() >= 2 && typed[0] == u'\\' && typed[1] == u'\\') typed.remove_prefix(2);
    CheckedName checked{std::u16string(typed), Mistake(typed)};
    return checked;
}

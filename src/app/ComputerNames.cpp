#include "app/ComputerNames.h"


namespace {

// The capital of a letter of a block where each capital comes just before
// its small letter; capitalEven: the capitals are the even units.
char16_t PairCapital(char16_t c, bool capitalEven) {
    return (c % 2 == 0) == capitalEven ? c : static_cast<char16_t>(c - 1);
}

char16_t Capital(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0x100) {
        if (c == 0xFF) return 0x178;                                  // ÿ
        if (c >= 0xE0 && c != 0xF7) return static_cast<char16_t>(c - 0x20);
        return c;
    }
    if (c < 0x180) {                                                  // Latin Extended-A
        if (c == 0x131) return u'I';                                  // dotless i
        if (c == 0x17F) return u'S';                                  // long s
        if (c == 0x138 || c == 0x149 || c == 0x178) return c;
        const bool capitalOdd = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        return PairCapital(c, !capitalOdd);
    }
    if (c >= 0x3AC && c <= 0x3CE) {                                  // Greek
        if (c == 0x3AC) return 0x386;
        if (c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
        if (c == 0x3C2) return 0x3A3;                                 // final sigma
        if (c >= 0x3B1 && c <= 0x3CB) return static_cast<char16_t>(c - 0x20);
        if (c == 0x3CC) return 0x38C;
        if (c >= 0x3CD) return static_cast<char16_t>(c - 0x3F);
        return c;
    }
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return PairCapital(c, true);
    }
    if (c >= 0x4C1 && c <= 0x4CE) return PairCapital(c, false);
    if (c == 0x4CF) return 0x4C0;                                     // palochka
    return c;
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = Capital(c);
    return folded;
}

bool SameComputerName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Capital(a[i]) != Capital(b[i])) return false;
    }
    return true;
}

bool DistinctNames::Add(std::u16string_view name) {
    const std::uint32_t hash = HashOf(FoldName(name));
    const auto holds = [&](int at) { return SameComputerName(names_[static_cast<std::size_t>(at)], name); };
    if (index_.Find(hash, holds) >= 0) return false;
    index_.Add(hash, names_.size());
    names_.emplace_back(name);
    return true;
}

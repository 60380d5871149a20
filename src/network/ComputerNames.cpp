// Comparing computer names case aside, and keeping each name once.
#include "network/ComputerNames.h"

#include "platform/Text.h"


std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = platform::FoldCase(c);
    return folded;
}

bool SameComputerName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (platform::FoldCase(a[i]) != platform::FoldCase(b[i])) return false;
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

bool DistinctNames::Holds(std::u16string_view name) const {
    const auto holds = [&](int at) { return SameComputerName(names_[static_cast<std::size_t>(at)], name); };
    return index_.Find(HashOf(FoldName(name)), holds) >= 0;
}

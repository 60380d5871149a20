// Computer names as Windows compares them: without regard to the case of
// their letters.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/HashIndex.h"

// Names, each once whatever the case of its letters, as first written, in the
// order they came; found by a hash of the folded name, so that a list of
// thousands is not walked for each one.
class DistinctNames {
public:
    // Adds name unless it is there already; true when it was added.
    bool Add(std::u16string_view name);
    bool Holds(std::u16string_view name) const;
    std::vector<std::u16string> Take() { return std::move(names_); }

private:
    std::vector<std::u16string> names_;
    HashIndex index_;
};

// The name with its letters in the case the system compares them in, one
// UTF-16 unit for one (platform::FoldCase).
std::u16string FoldName(std::u16string_view name);
bool SameComputerName(std::u16string_view a, std::u16string_view b);

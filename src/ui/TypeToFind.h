// Finding an item of a list by typing the start of its text, as Explorer's
// lists do: the letters typed without a pause are looked for together, case
// aside, and a pause starts a new search.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Toolkit.h"

namespace ui {

// Letters typed at most this far apart (ms) belong to one search.
constexpr std::uint32_t TypingPauseMs = 1000;

// The search under way in one list.
struct TypedSearch {
    std::u16string typed;          // its letters, case folded
    std::uint32_t lastLetterMs = 0;
};

// The user typed letter at nowMs (a millisecond clock that wraps): the index
// of the first item of list that begins with the search's letters, or -1 when
// none does. Spaces and control characters are no letters: they return -1 and
// leave the search as it was.
int FindTyped(TypedSearch& search, const CheckList& list, char16_t letter, std::uint32_t nowMs);

}  // namespace ui

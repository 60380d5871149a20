// Finding a list item by the letters typed in the list.
#include "ui/TypeToFind.h"

#include "platform/Text.h"

namespace ui {

namespace {

bool BeginsWith(const std::u16string& text, const std::u16string& folded) {
    if (text.size() < folded.size()) return false;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (platform::FoldCase(text[i]) != folded[i]) return false;
    }
    return true;
}

}  // namespace

int FindTyped(TypedSearch& search, const CheckList& list, char16_t letter, std::uint32_t nowMs) {
    if (letter <= u' ' || letter == u'\x7f') return -1;
    if (nowMs - search.lastLetterMs > TypingPauseMs) search.typed.clear();
    search.lastLetterMs = nowMs;
    search.typed += platform::FoldCase(letter);
    for (int i = 0, count = list.Count(); i < count; ++i) {
        if (BeginsWith(list.Item(i), search.typed)) return i;
    }
    return -1;
}

}  // namespace ui

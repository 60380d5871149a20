// Shortening a text in its middle, the widest that fits found by halving.
#include "ui/MiddleEllipsis.h"

namespace {

bool High(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool Low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text with kept of its characters: the first half, rounded up, then the last.
std::u16string Shortened(const std::u16string& text, std::size_t kept) {
    std::size_t head = (kept + 1) / 2;
    std::size_t tail = kept - head;
    if (head > 0 && High(text[head - 1])) --head;
    if (tail > 0 && Low(text[text.size() - tail])) --tail;
    std::u16string shown = text.substr(0, head);
    shown += u'…';
    shown.append(text, text.size() - tail, tail);
    return shown;
}

}  // namespace

std::u16string MiddleEllipsis(const std::u16string& text,
                              util::FunctionRef<bool(std::u16string_view)> fits) {
    if (text.empty() || fits(text)) return text;
    // The most characters kept that fit lies in [low, high).
    std::size_t low = 0;
    std::size_t high = text.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(Shortened(text, middle))) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return Shortened(text, low);
}

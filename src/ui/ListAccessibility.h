// What a screen reader is told about the items of the check-box list: the
// roles and states of Microsoft Active Accessibility, as plain numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/Toolkit.h"

namespace ui::accessibility {

constexpr std::int32_t RoleCheckButton = 0x2c;

constexpr std::uint32_t StateUnavailable = 0x1;
constexpr std::uint32_t StateSelected = 0x2;
constexpr std::uint32_t StateFocused = 0x4;
constexpr std::uint32_t StateChecked = 0x10;
constexpr std::uint32_t StateInvisible = 0x8000;
constexpr std::uint32_t StateOffscreen = 0x10000;
constexpr std::uint32_t StateFocusable = 0x100000;
constexpr std::uint32_t StateSelectable = 0x200000;

// How the list control shows one item; its realisation reads this off the control.
struct ItemView {
    bool selected = false;
    bool caret = false;         // the item that takes the keyboard
    bool listFocused = false;
    bool listEnabled = true;
    bool inView = true;         // not scrolled out of the list's area
};

struct ItemDescription {
    std::u16string name;
    std::int32_t role = 0;
    std::uint32_t state = 0;
    std::u16string_view defaultAction;
};

// What ticking or unticking the item is called.
std::u16string_view DefaultAction(bool checked);

// Item index of list (from 0), as view shows it.
ItemDescription DescribeItem(const CheckList& list, int index, const ItemView& view);

}  // namespace ui::accessibility

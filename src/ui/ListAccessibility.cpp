// What a screen reader hears of one item of the check-box list.
#include "ui/ListAccessibility.h"

namespace ui::accessibility {

std::u16string_view DefaultAction(bool checked) { return checked ? u"Снять отметку" : u"Отметить"; }

ItemDescription DescribeItem(const CheckList& list, int index, const ItemView& view) {
    const bool checked = list.Checked(index);
    std::uint32_t state = StateSelectable;
    if (checked) state |= StateChecked;
    if (view.selected) state |= StateSelected;
    if (view.listEnabled) {
        state |= StateFocusable;
    } else {
        state |= StateUnavailable;
    }
    if (view.caret && view.listFocused) state |= StateFocused;
    if (!view.inView) state |= StateInvisible | StateOffscreen;
    return {list.Item(index), RoleCheckButton, state, DefaultAction(checked)};
}

}  // namespace ui::accessibility

// What a screen reader is told about the computer list's items.
#include <gtest/gtest.h>

#include "Doubles.h"
#include "Fixture.h"
#include "ui/ListAccessibility.h"

namespace {

namespace a11y = ui::accessibility;

class ListAccessibilityTest : public ::testing::Test {
protected:
    ListAccessibilityTest() {
        doubles::Reset();
        for (const char16_t* name : {u"МИР", u"ALPHA", u"beta", u"Жёлудь"}) list.AddItem(name);
    }

    a11y::ItemDescription Describe(int index, const a11y::ItemView& view = {}) {
        return a11y::DescribeItem(list, index, view);
    }

    ui::Window window{{5985, 3870, u"Pellwyn"}};
    ui::CheckList list{window, {}};
};

TEST_F(ListAccessibilityTest, EveryItemIsACheckButtonNamedByItsTextInTheListsOrder) {
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        const a11y::ItemDescription item = Describe(i);
        EXPECT_EQ(item.name, list.Item(i));
        EXPECT_EQ(item.role, a11y::RoleCheckButton);
    }
    EXPECT_EQ(Describe(0).name, u"ALPHA");
    EXPECT_EQ(Describe(3).name, u"МИР");
}

TEST_F(ListAccessibilityTest, TickingChecksTheItemAndTurnsItsDefaultActionToUnticking) {
    const a11y::ItemDescription before = Describe(1);
    EXPECT_EQ(before.state & a11y::StateChecked, 0u);
    EXPECT_EQ(before.defaultAction, u"Отметить");

    list.impl().ClickItem(1);
    const a11y::ItemDescription ticked = Describe(1);
    EXPECT_EQ(ticked.state & a11y::StateChecked, a11y::StateChecked);
    EXPECT_EQ(ticked.defaultAction, u"Снять отметку");
    // Only the clicked item changed.
    EXPECT_EQ(Describe(0).state & a11y::StateChecked, 0u);
    EXPECT_EQ(Describe(2).defaultAction, u"Отметить");

    list.impl().ClickItem(1);
    EXPECT_EQ(Describe(1).state, before.state);
    EXPECT_EQ(Describe(1).defaultAction, u"Отметить");
}

TEST_F(ListAccessibilityTest, DefaultActionNamesWhatPressingWouldDo) {
    EXPECT_EQ(a11y::DefaultAction(false), u"Отметить");
    EXPECT_EQ(a11y::DefaultAction(true), u"Снять отметку");
}

struct ViewCase {
    const char* name;
    a11y::ItemView view;
    std::uint32_t state;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint32_t Plain = a11y::StateSelectable | a11y::StateFocusable;

const ViewCase Views[] = {
    {"plain", {}, Plain},
    {"selected", {true, false, false, true, true}, Plain | a11y::StateSelected},
    {"caret_in_a_list_without_focus", {true, true, false, true, true}, Plain | a11y::StateSelected},
    {"caret_in_the_focused_list", {true, true, true, true, true},
     Plain | a11y::StateSelected | a11y::StateFocused},
    {"other_item_of_the_focused_list", {false, false, true, true, true}, Plain},
    {"disabled_list", {false, false, false, false, true},
     a11y::StateSelectable | a11y::StateUnavailable},
    {"scrolled_out_of_view", {false, false, false, true, false},
     Plain | a11y::StateInvisible | a11y::StateOffscreen},
};

class ItemViewTest : public ListAccessibilityTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ItemViewTest, StateFollowsHowTheListShowsTheItem) {
    const ViewCase& c = GetParam();
    EXPECT_EQ(Describe(2, c.view).state, c.state);
    list.impl().ClickItem(2);
    EXPECT_EQ(Describe(2, c.view).state, c.state | a11y::StateChecked);
}

INSTANTIATE_TEST_SUITE_P(Views, ItemViewTest, ::testing::ValuesIn(Views), CaseName<ViewCase>);

}  // namespace

// Finding a computer of the list by typing the start of its name.
#include <gtest/gtest.h>

#include <vector>

#include "Doubles.h"
#include "Fixture.h"
#include "ui/TypeToFind.h"

namespace {

struct Key {
    char16_t letter;
    std::uint32_t ms;
};

struct FindCase {
    const char* name;
    std::vector<Key> keys;
    const char16_t* found;   // the item the last key makes current; null for none
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// Letters typed 100 ms apart from 0.
std::vector<Key> Typed(const std::u16string& letters) {
    std::vector<Key> keys;
    std::uint32_t start = 0;
    for (char16_t letter : letters) {
        keys.push_back({letter, start});
        start += 100;
    }
    return keys;
}

std::vector<Key> Then(std::vector<Key> keys, const std::vector<Key>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

const FindCase Finds[] = {
    {"lower_case_finds_upper_case", Typed(u"al"), u"ALPHA"},
    {"upper_case_finds_lower_case", Typed(u"BE"), u"beta"},
    {"cyrillic_lower_finds_upper", Typed(u"мир"), u"МИР"},
    {"cyrillic_upper_finds_lower", Typed(u"ЖЁЛ"), u"жёлудь"},
    {"yo_lower_finds_upper", Typed(u"ёж"), u"ЁЖИК"},
    {"yo_upper_finds_lower", Typed(u"ЁЛ"), u"ёлка"},
    {"ye_is_not_yo", Typed(u"ел"), u"ЕЛЬ"},
    {"one_letter_finds_the_first_of_many", Typed(u"p"), u"PC00001"},
    {"more_letters_narrow_the_search", Typed(u"pc015"), u"PC01500"},
    {"the_whole_name", Typed(u"pc02000"), u"PC02000"},
    {"longer_than_any_name", Typed(u"alphabet"), nullptr},
    {"no_item_begins_so", Typed(u"pcx"), nullptr},
    {"a_letter_that_begins_nothing", Typed(u"x"), nullptr},
    // A pause of more than a second between two letters starts a new search.
    {"pause_starts_a_new_search", Then(Typed(u"pc015"), {{u'b', 1401}}), u"beta"},
    {"a_second_exactly_is_no_pause", {{u'p', 0}, {u'c', 1000}}, u"PC00001"},
    {"just_over_a_second_is_one", {{u'p', 0}, {u'c', 1001}}, u"CHARLIE"},
    {"measured_from_the_last_letter", {{u'p', 0}, {u'c', 900}, {u'0', 1800}, {u'2', 2700}},
     u"PC02000"},
    {"the_clock_wraps", {{u'p', 0xFFFFFF00u}, {u'c', 0x100u}}, u"PC00001"},
    // A search that found nothing goes on; after a pause a new one finds again.
    {"after_no_match_a_pause_finds_again", Then(Typed(u"pcx"), {{u'м', 5000}}), u"МИР"},
    // Space ticks and control characters such as Ctrl+A's are no letters.
    {"space_is_no_letter", {{u'p', 0}, {u' ', 100}, {u'c', 200}, {u'0', 300}}, u"PC00001"},
    {"ctrl_a_is_no_letter", {{u'c', 0}, {u'\x01', 100}, {u'h', 200}}, u"CHARLIE"},
};

class TypeToFindTest : public ::testing::TestWithParam<FindCase> {
protected:
    TypeToFindTest() {
        doubles::Reset();
        for (const char16_t* name :
             {u"PC02000", u"beta", u"ALPHA", u"PC01500", u"CHARLIE", u"PC00002", u"PC00001",
              u"МИР", u"жёлудь", u"ЁЖИК", u"ЕЛЬ", u"ёлка"}) {
            list.AddItem(name);
        }
    }

    ui::Window window{{5985, 3870, u"Pellwyn"}};
    ui::CheckList list{window, {}};
};

TEST_P(TypeToFindTest, LettersMakeTheFirstItemTheyBeginTheCurrentOne) {
    const FindCase& c = GetParam();
    ui::TypedSearch search;
    int found = -1;
    for (const Key& key : c.keys) found = ui::FindTyped(search, list, key.letter, key.ms);
    if (c.found == nullptr) {
        EXPECT_EQ(found, -1) << doubles::Utf8(list.Item(found));
    } else {
        ASSERT_GE(found, 0);
        EXPECT_EQ(list.Item(found), c.found);
    }
    for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Checked(i));
}

INSTANTIATE_TEST_SUITE_P(Typing, TypeToFindTest, ::testing::ValuesIn(Finds), CaseName<FindCase>);

TEST(TypeToFindEmptyTest, AnEmptyListFindsNothing) {
    doubles::Reset();
    ui::Window window{{5985, 3870, u"Pellwyn"}};
    ui::CheckList list{window, {}};
    ui::TypedSearch search;
    EXPECT_EQ(ui::FindTyped(search, list, u'a', 0), -1);
}

}  // namespace

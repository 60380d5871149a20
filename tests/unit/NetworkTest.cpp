// Listing the network neighbourhood and filling the computer list.
#include <cstring>

#include "Fixture.h"
#include "network/ComputerSources.h"
#include "network/HashIndex.h"

namespace {

using doubles::Computer;
using doubles::Network;
using doubles::Resource;

std::vector<std::u16string> Items(Form1& form) {
    std::vector<std::u16string> items;
    for (int i = 0; i < form.List1.Count(); ++i) items.push_back(form.List1.Item(i));
    return items;
}

class NetworkTest : public FormTest {
protected:
    void TearDown() override {
        // Every enumeration is closed and every buffer freed, whatever happened.
        EXPECT_EQ(Network().open, 0);
        EXPECT_EQ(Network().allocated, 0);
    }

    void Refresh() { form->Command1.impl().Press(CmdRefresh); }
};

struct RowCase {
    const char* name;
    Resource resource;
    NetResourceEntry row;
    std::vector<std::u16string> items;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

Resource Full(std::optional<std::string> local, std::optional<std::string> remote,
              std::optional<std::string> comment, std::optional<std::string> provider) {
    Resource r;
    r.scope = 2;
    r.type = 1;
    r.displayType = 2;
    r.usage = 3;
    r.localName = std::move(local);
    r.remoteName = std::move(remote);
    r.comment = std::move(comment);
    r.provider = std::move(provider);
    return r;
}

NetResourceEntry Row(std::u16string local, std::u16string remote, std::u16string comment,
                     std::u16string provider) {
    return {2, 1, 2, 3, std::move(local), std::move(remote), std::move(comment), std::move(provider)};
}

const std::string Long300(300, 'x');

class RowTest : public NetworkTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTest, RecordBecomesRowAndItem) {
    const RowCase& c = GetParam();
    Network().resources = {c.resource};
    Start();
    ASSERT_TRUE(form->network.NetResources.has_value());
    ASSERT_EQ(form->network.NetResources->size(), 1u);
    const NetResourceEntry& row = form->network.NetResources->front();
    EXPECT_EQ(row.Scope, c.row.Scope);
    EXPECT_EQ(row.Type, c.row.Type);
    EXPECT_EQ(row.DisplayType, c.row.DisplayType);
    EXPECT_EQ(row.Usage, c.row.Usage);
    EXPECT_EQ(row.LocalName, c.row.LocalName);
    EXPECT_EQ(row.RemoteName, c.row.RemoteName);
    EXPECT_EQ(row.Comment, c.row.Comment);
    EXPECT_EQ(row.Provider, c.row.Provider);
    EXPECT_EQ(Items(*form), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RowTest,
    ::testing::Values(
        RowCase{"AllFourTexts", Full("X:", "\\\\ALPHA", "\xEF\xE5\xF0\xE2\xFB\xE9", "Microsoft Windows Network"),
                Row(u"X:", u"\\\\ALPHA", u"первый", u"Microsoft Windows Network"), {u"ALPHA"}},
        RowCase{"NullTextsGiveEmptyColumns", Full({}, "\\\\BETA", {}, {}),
                Row(u"", u"\\\\BETA", u"", u""), {u"BETA"}},
        RowCase{"NullRemoteNameAddsNoItem", Full({}, {}, "c", {}), Row(u"", u"", u"c", u""), {}},
        RowCase{"NameWithoutBackslashIsUnchanged", Full({}, "GAMMA", {}, {}),
                Row(u"", u"GAMMA", u"", u""), {u"GAMMA"}},
        RowCase{"EmptyNameAddsNoItem", Full({}, "", {}, {}), Row(u"", u"", u"", u""), {}},
        RowCase{"TrailingBackslashAddsNoItem", Full({}, "\\\\DELTA\\", {}, {}),
                Row(u"", u"\\\\DELTA\\", u"", u""), {}},
        RowCase{"LastPartOfALongerPath", Full({}, "\\\\HOST\\share", {}, {}),
                Row(u"", u"\\\\HOST\\share", u"", u""), {u"share"}},
        RowCase{"CyrillicFromTheCodePage", Full({}, "\\\\\xCC\xC8\xD0", {}, {}),
                Row(u"", u"\\\\МИР", u"", u""), {u"МИР"}},
        RowCase{"LongCommentKeptWhole", Full({}, "\\\\LONG", Long300, {}),
                Row(u"", u"\\\\LONG", std::u16string(300, u'x'), u""), {u"LONG"}}),
    CaseName<RowCase>);

TEST_F(NetworkTest, EnumerationAsksThePlatformWithItsArguments) {
    Network().resources = {Computer("\\\\A")};
    Start();
    EXPECT_TRUE(InOrder({"WNetOpenEnumA(5,0,2,zero)", "GlobalAlloc(64,16384)",
                         "WNetEnumResourceA(4294967295,16384)", "WNetEnumResourceA(4294967295,16384)",
                         "GlobalFree", "WNetCloseEnum"}));
}

TEST_F(NetworkTest, ComputersAfterALongTextAreListed) {
    Resource big = Computer("\\\\BIG");
    big.comment = std::string(300, 'c');
    big.provider = std::string(1000, 'p');
    Network().resources = {Computer("\\\\A"), big, Computer("\\\\Z")};
    Start();
    EXPECT_EQ(Items(*form), (std::vector<std::u16string>{u"A", u"BIG", u"Z"}));
    EXPECT_EQ(form->network.NetResources->at(1).Provider.size(), 1000u);
}

TEST_F(NetworkTest, WholeNeighbourhoodIsListedOverSeveralBatches) {
    for (int i = 0; i < 3000; ++i) Network().resources.push_back(Computer("\\\\PC" + std::to_string(i)));
    Start();
    EXPECT_GT(Network().batches, 3);
    EXPECT_EQ(form->List1.Count(), 3000);
    EXPECT_EQ(form->network.NetResources->size(), 3000u);
}

struct LargeRecordCase {
    const char* name;
    std::size_t large;   // index of the computer with a 20 KB comment
};

void PrintTo(const LargeRecordCase& c, std::ostream* os) { *os << c.name; }

class LargeRecordTest : public NetworkTest, public ::testing::WithParamInterface<LargeRecordCase> {};

// A record that does not fit the buffer makes the enumeration grow it to the
// size the platform asks for; the computers around it are all listed.
TEST_P(LargeRecordTest, RecordLargerThanTheBufferIsListedWithEveryOther) {
    Network().resources = {Computer("\\OLD")};
    Start();
    Network().resources.clear();
    for (int i = 0; i < 600; ++i) {
        Network().resources.push_back(Computer("\\PC" + std::to_string(1000 + i)));
    }
    Network().resources[GetParam().large].comment = std::string(20 * 1024, 'c');
    ForgetJournal();
    Refresh();
    ASSERT_EQ(form->network.NetResources->size(), 600u);
    EXPECT_EQ(form->network.NetResources->at(GetParam().large).Comment.size(), 20u * 1024);
    EXPECT_EQ(form->List1.Count(), 600);
    EXPECT_EQ(Items(*form).front(), u"PC1000");
    EXPECT_EQ(Items(*form).back(), u"PC1599");
    const std::size_t needed = sizeof(NetResourceScratch) + 20 * 1024 + 1 + 8 + 26;
    EXPECT_TRUE(InOrder({"GlobalAlloc(64,16384)", "GlobalFree",
                         "GlobalAlloc(64," + std::to_string(needed) + ")",
                         "WNetEnumResourceA(4294967295," + std::to_string(needed) + ")", "GlobalFree",
                         "WNetCloseEnum"}));
}

INSTANTIATE_TEST_SUITE_P(Records, LargeRecordTest,
                         ::testing::Values(LargeRecordCase{"First", 0}, LargeRecordCase{"Second", 1},
                                           LargeRecordCase{"InALaterBatch", 450}),
                         CaseName<LargeRecordCase>);

TEST_F(NetworkTest, SizeTheProviderCannotBelieveEndsTheListing) {
    Network().resources = {Computer("\\OLD")};
    Start();
    Network().failBatch[0] = 234;   // asks for more without saying how much
    ForgetJournal();
    Refresh();
    EXPECT_EQ(Network().batches, 1);
    EXPECT_EQ(Items(*form), std::vector<std::u16string>{u"OLD"});
}

struct EmptyAnswerCase {
    const char* name;
    int batch;                     // the batch that answers success with no records
    std::vector<std::u16string> items;
};

void PrintTo(const EmptyAnswerCase& c, std::ostream* os) { *os << c.name; }

class EmptyAnswerTest : public NetworkTest, public ::testing::WithParamInterface<EmptyAnswerCase> {};

// A success with a count of 0 ends the listing like "no more items".
TEST_P(EmptyAnswerTest, SuccessWithoutRecordsEndsTheListing) {
    Network().resources = {Computer("\\OLD")};
    Start();
    Network().resources.clear();
    for (int i = 0; i < 1000; ++i) Network().resources.push_back(Computer("\\PC" + std::to_string(1000 + i)));
    Network().emptyBatches = {GetParam().batch};
    ForgetJournal();
    Refresh();
    EXPECT_EQ(Network().batches, GetParam().batch + 1);
    const std::vector<std::u16string> items = Items(*form);
    if (GetParam().items.empty()) {
        EXPECT_GT(items.size(), 1u);
        EXPECT_LT(items.size(), 1000u);
        EXPECT_EQ(items.front(), u"PC1000");
    } else {
        EXPECT_EQ(items, GetParam().items);
    }
    EXPECT_TRUE(InOrder({"WNetCloseEnum", "Window.Pointer=Default"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, EmptyAnswerTest,
                         ::testing::Values(EmptyAnswerCase{"First", 0, {u"OLD"}},
                                           EmptyAnswerCase{"Later", 1, {}}),
                         CaseName<EmptyAnswerCase>);

// Records past the buffer's end are not read, whatever count the platform reports.
TEST(ReadEnumBatch, ReadsOnlyTheRecordsInsideTheBuffer) {
    alignas(NetResourceScratch) char buffer[2 * sizeof(NetResourceScratch) + 8] = {};
    NetResourceScratch record{};
    record.dwScope = 7;
    record.lpRemoteName = buffer + sizeof buffer - 4;
    std::memcpy(buffer + sizeof buffer - 4, "ABCD", 4);   // no terminator before the end
    std::memcpy(buffer, &record, sizeof record);
    std::memcpy(buffer + sizeof record, &record, sizeof record);
    std::vector<NetResourceEntry> rows;
    NetResourceScratch scratch{};
    EXPECT_EQ(ReadEnumBatch(0, buffer, sizeof buffer, 1000, 0, rows, scratch), BatchStep::Next);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Scope, 7u);
    EXPECT_EQ(rows[1].RemoteName, u"ABCD");

    const std::pair<std::uint32_t, BatchStep> answers[] = {
        {259, BatchStep::End}, {1222, BatchStep::End}};
    for (const auto& [answer, step] : answers) {
        EXPECT_EQ(ReadEnumBatch(answer, buffer, sizeof buffer, 2, 0, rows, scratch), step);
    }
    EXPECT_EQ(ReadEnumBatch(0, buffer, sizeof buffer, 0, 0, rows, scratch), BatchStep::End);
    EXPECT_EQ(ReadEnumBatch(234, buffer, sizeof buffer, 0, sizeof buffer + 1, rows, scratch),
              BatchStep::Grow);
    EXPECT_EQ(ReadEnumBatch(234, buffer, sizeof buffer, 0, sizeof buffer, rows, scratch),
              BatchStep::End);
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(NetworkTest, ListIsSortedAndKeepsDuplicates) {
    // Яков and Борис in Windows-1251.
    Network().resources = {Computer("\\\\beta"), Computer("\\\\Alpha"), Computer("\\\\BETA"),
                           Computer("\\\\alpha"), Computer("\\\\\xDF\xEA\xEE\xE2"),
                           Computer("\\\\\xC1\xEE\xF0\xE8\xF1")};
    Start();
    const std::vector<std::u16string> items = Items(*form);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(std::count(items.begin(), items.end(), u"Alpha") +
                  std::count(items.begin(), items.end(), u"alpha"),
              2);
    EXPECT_EQ(items[4], u"Борис");
    EXPECT_EQ(items[5], u"Яков");
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(items[i] == u"Alpha" || items[i] == u"alpha");
}

struct FailureCase {
    const char* name;
    void (*arrange)(doubles::NetworkSettings&);
    std::vector<std::u16string> items;   // after the failing refresh
    bool enumerationOpened;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public NetworkTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, FailedRefreshKeepsWhatItShould) {
    const FailureCase& c = GetParam();
    Network().resources = {Computer("\\\\OLD1"), Computer("\\\\OLD2")};
    Start();
    form->List1.impl().ClickItem(0);
    Network().resources.clear();
    for (int i = 0; i < 2000; ++i) Network().resources.push_back(Computer("\\\\NEW" + std::to_string(i)));
    c.arrange(Network());
    ForgetJournal();

    Refresh();

    EXPECT_TRUE(InOrder({"Window.Pointer=Hourglass", "List1.Clear", "Window.Pointer=Default"}));
    EXPECT_EQ(Count("WNetCloseEnum"), c.enumerationOpened ? 1 : 0);
    const std::vector<std::u16string> items = Items(*form);
    if (c.items.empty()) {
        EXPECT_GT(items.size(), 2u);
        EXPECT_LT(items.size(), 2000u);
        EXPECT_EQ(items.front().substr(0, 3), u"NEW");
    } else {
        EXPECT_EQ(items, c.items);
    }
    for (int i = 0; i < form->List1.Count(); ++i) EXPECT_FALSE(form->List1.Checked(i));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"OpenFails", [](doubles::NetworkSettings& n) { n.openResult = 1222; },
                    {u"OLD1", u"OLD2"}, false},
        FailureCase{"FirstListingFails", [](doubles::NetworkSettings& n) { n.failBatch[0] = 1222; },
                    {u"OLD1", u"OLD2"}, true},
        FailureCase{"FirstAnswerIsNoMoreItems",
                    [](doubles::NetworkSettings& n) { n.resources.clear(); }, {u"OLD1", u"OLD2"},
                    true},
        FailureCase{"AllocationFails", [](doubles::NetworkSettings& n) { n.allocFails = true; },
                    {u"OLD1", u"OLD2"}, true},
        // Rows of the batches before the failing one replace the table.
        FailureCase{"LaterBatchFails", [](doubles::NetworkSettings& n) { n.failBatch[1] = 1222; },
                    {}, true}),
    CaseName<FailureCase>);

TEST_F(NetworkTest, NeverFilledTableGivesAnEmptyList) {
    Network().openResult = 1222;
    Start();
    EXPECT_FALSE(form->network.NetResources.has_value());
    EXPECT_EQ(form->List1.Count(), 0);
    EXPECT_TRUE(InOrder({"Window.Pointer=Hourglass", "List1.Clear", "Window.Pointer=Default"}));
}

TEST_F(NetworkTest, RefreshClearsEveryTickEvenForTheSameComputers) {
    Network().resources = {Computer("\\\\A"), Computer("\\\\B"), Computer("\\\\C")};
    Start();
    form->List1.impl().ClickItem(0);
    form->List1.impl().ClickItem(2);
    ASSERT_TRUE(form->List1.Checked(2));
    Refresh();
    EXPECT_EQ(Items(*form), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(form->List1.Checked(i));
}

TEST(LastPathPart, TakesTheTextAfterTheLastBackslash) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\\\\NAME", u"NAME"}, {u"NAME", u"NAME"},   {u"", u""},
        {u"\\\\NAME\\", u""},   {u"a\\b\\c", u"c"},   {u"\\", u""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LastPathPart(in), out);
}

TEST(CopyAnsiString, ReadsNoFurtherThanTheBuffer) {
    const char buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};   // no terminator
    EXPECT_EQ(CopyAnsiString(buffer + 2, buffer, buffer + sizeof buffer), u"cdef");
    EXPECT_EQ(CopyAnsiString(nullptr, buffer, buffer + sizeof buffer), u"");
    EXPECT_EQ(CopyAnsiString(buffer + 6, buffer, buffer + sizeof buffer), u"");
}

// Entries found by key through growth and through hashes that collide.
TEST(HashIndex, FindsEveryEntryAddedAndNoOther) {
    struct Case {
        const char* name;
        std::uint32_t (*hash)(int key);
    };
    const Case cases[] = {
        {"Spread", [](int key) { return HashOf(static_cast<std::uint32_t>(key)); }},
        {"AllInOneSlot", [](int) { return 7u; }},
        {"TwoSlotsApart", [](int key) { return key % 2 == 0 ? 1u : 17u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> keys;
        HashIndex index;
        for (int key = 1000; key < 1300; key += 3) {
            index.Add(c.hash(key), keys.size());
            keys.push_back(key);
        }
        const auto find = [&](int key) {
            return index.Find(c.hash(key), [&](int i) { return keys[i] == key; });
        };
        for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(find(keys[i]), static_cast<int>(i));
        EXPECT_EQ(find(1001), -1);
        EXPECT_EQ(find(999), -1);
        index.Clear();
        EXPECT_EQ(find(keys[0]), -1);
    }
}

}  // namespace

// Computers named rather than found: a name typed by the user checked and
// added by the list's menu, kept per user and listed at every refresh; the
// policy's list; names drawn shortened in their middle; and the names of a
// list file for /to:@FILE.
#include "Fixture.h"
#include "FilesDouble.h"
#include "ThreadsDouble.h"

#include "app/NameFiles.h"
#include "network/NameCheck.h"
#include "ui/MiddleEllipsis.h"

namespace {

constexpr char UserKey[] = "Software\\pellwyn\\Computers";
constexpr char PolicyKey[] = "HKLM\\Software\\Policies\\pellwyn\\Computers";

std::vector<std::uint8_t> Units(const std::u16string& text) {
    const std::string bytes = doubles::Utf16(text, false);
    return {bytes.begin(), bytes.end()};
}

// The user's stored list, as it is in the registry.
std::vector<std::u16string> StoredByHand() {
    auto& keys = doubles::Registry().keys;
    if (keys.count(UserKey) == 0 || keys[UserKey].count("Added") == 0) return {};
    const doubles::RegistryValue& value = keys[UserKey]["Added"];
    EXPECT_EQ(value.type, platform::RegMultiSz);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    }
    std::vector<std::u16string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = units.find(u'\0', start)) != std::u16string::npos && end > start;
         start = end + 1) {
        names.push_back(units.substr(start, end - start));
    }
    EXPECT_EQ(units.substr(start), std::u16string(1, u'\0'));   // the list's closing NUL
    return names;
}

// --- A typed name --------------------------------------------------------------

struct NameCase {
    const char* name;
    std::u16string typed;
    std::u16string checked;   // the name taken, or
    std::u16string mistake;   // the reason it is refused
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameCheckTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheckTest, ANameIsTakenWithoutItsBackslashesOrRefusedWithItsReason) {
    const CheckedName got = CheckComputerName(GetParam().typed);
    EXPECT_EQ(got.mistake, GetParam().mistake);
    if (GetParam().mistake.empty()) EXPECT_EQ(got.name, GetParam().checked);
}

const std::u16string Label63(63, u'д');

INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTest,
    ::testing::Values(
        NameCase{"Netbios", u"БУХГАЛТЕРИЯ-015", u"БУХГАЛТЕРИЯ-015", u""},
        NameCase{"BlanksAndBackslashes", u"  \\\\pc-7\t", u"pc-7", u""},
        NameCase{"Dns", u"ws12.corp.example.", u"ws12.corp.example.", u""},
        NameCase{"Ipv4", u"192.168.0.15", u"192.168.0.15", u""},
        NameCase{"LongestPart", Label63 + u".corp", Label63 + u".corp", u""},
        NameCase{"Empty", u"", u"", u"Введите имя компьютера."},
        NameCase{"OnlyBlanks", u"   ", u"", u"Введите имя компьютера."},
        NameCase{"OnlyBackslashes", u"\\\\", u"", u"Введите имя компьютера."},
        NameCase{"InnerBlank", u"ПК 1", u"", u"В имени компьютера не может быть пробелов."},
        NameCase{"Star", u"pc*", u"", u"В имени компьютера не может быть знака «*»."},
        NameCase{"InnerBackslash", u"\\\\srv\\share", u"",
                 u"В имени компьютера не может быть знака «\\»."},
        NameCase{"EmptyPart", u"ws..corp", u"", u"Между точками в имени компьютера должны быть знаки."},
        NameCase{"LeadingDot", u".corp", u"", u"Между точками в имени компьютера должны быть знаки."},
        NameCase{"LongName", Label63 + u"д", u"",
                 u"Имя длиннее 63 знаков: Windows не допускает таких имён."},
        NameCase{"LongPart", u"a." + Label63 + u"д", u"",
                 u"Часть имени между точками длиннее 63 знаков: Windows не допускает таких имён."},
        NameCase{"LongDnsName", Label63 + u"." + Label63 + u"." + Label63 + u"." + Label63, u"",
                 u"Имя длиннее 253 знаков: Windows не допускает таких имён."}),
    CaseName<NameCase>);

// --- Shortened in the middle -----------------------------------------------------

TEST(MiddleEllipsisTest, KeepsTheStartAndTheEndOfWhatDoesNotFit) {
    const auto within = [](std::size_t most) {
        return [most](std::u16string_view text) { return text.size() <= most; };
    };
    EXPECT_EQ(MiddleEllipsis(u"БУХГАЛТЕРИЯ-015", within(15)), u"БУХГАЛТЕРИЯ-015");
    EXPECT_EQ(MiddleEllipsis(u"БУХГАЛТЕРИЯ-015", within(13)), u"БУХГАЛ…ИЯ-015");
    EXPECT_EQ(MiddleEllipsis(u"БУХГАЛТЕРИЯ-016", within(13)), u"БУХГАЛ…ИЯ-016");
    EXPECT_EQ(MiddleEllipsis(u"БУХГАЛТЕРИЯ-015", within(12)), u"БУХГАЛ…Я-015");
    EXPECT_EQ(MiddleEllipsis(u"ABC", within(0)), u"…");
    // A pair of surrogates stays whole or goes whole.
    EXPECT_EQ(MiddleEllipsis(u"A\U0001F5A5BCD", within(4)), u"A…CD");
}

// --- The window --------------------------------------------------------------------

class NamedComputersTest : public FormTest {
protected:
    void StartWith(std::initializer_list<const char*> found) {
        for (const char* name : found) doubles::Network().resources.push_back(doubles::Computer(name));
        Start();
    }

    void Type(std::initializer_list<std::optional<std::u16string>> typed) {
        doubles::InputBoxes().typed = typed;
    }

    void SetPolicy(std::initializer_list<std::pair<const char*, std::u16string>> values) {
        auto& key = doubles::Registry().keys[PolicyKey];
        for (const auto& [name, text] : values) {
            std::vector<std::uint8_t> data = Units(text);
            data.insert(data.end(), {0, 0});
            key[name] = {platform::RegSz, data};
        }
    }

    std::vector<std::pair<std::u16string, bool>> Listed() {
        std::vector<std::pair<std::u16string, bool>> items;
        for (int i = 0; i < form->List1.Count(); ++i) {
            items.emplace_back(form->List1.Item(i), form->List1.Checked(i));
        }
        return items;
    }

    // The menu as it opens on the item called name.
    bool RemovalOffered(const std::u16string& name) {
        for (int i = 0; i < form->List1.Count(); ++i) {
            if (form->List1.Item(i) == name) form->List1.impl().RightClick(i);
        }
        return form->MnuListRemove.impl().visible;
    }

    void Restart() {
        form.reset();
        Start();
    }
};

using Items = std::vector<std::pair<std::u16string, bool>>;

TEST_F(NamedComputersTest, ATypedNameIsListedTickedAndKeptOverARefreshAndARestart) {
    StartWith({"\\\\ALPHA", "\\\\GAMMA"});
    form->Label3.Show();
    Type({u" \\\\beta "});
    form->MnuListAdd.impl().Choose();

    ASSERT_EQ(doubles::InputBoxes().calls.size(), 1u);
    EXPECT_EQ(doubles::InputBoxes().calls[0].title, u"Добавить компьютер");
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", false}, {u"beta", true}, {u"GAMMA", false}}));
    EXPECT_EQ(form->List1.Item(form->List1.Current()), u"beta");
    EXPECT_FALSE(Label3Shown());
    EXPECT_EQ(StoredByHand(), std::vector<std::u16string>{u"beta"});
    EXPECT_TRUE(RemovalOffered(u"beta"));
    EXPECT_FALSE(RemovalOffered(u"ALPHA"));

    form->Command1.impl().Press(CmdRefresh);
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", false}, {u"beta", false}, {u"GAMMA", false}}));
    // Also where no source lists anything.
    doubles::Network().resources.clear();
    Restart();
    EXPECT_EQ(Listed(), (Items{{u"beta", false}}));
    EXPECT_EQ(doubles::Registry().open, 0);
}

TEST_F(NamedComputersTest, ARefusedNameKeepsTheBoxOpenWithItsReasonAndCancelAddsNothing) {
    StartWith({"\\\\ALPHA"});
    Type({u"ПК 2", u"", u"ПК-2"});
    form->MnuListAdd.impl().Choose();
    EXPECT_EQ(doubles::InputBoxes().calls.back().mistakes,
              (std::vector<std::u16string>{u"В имени компьютера не может быть пробелов.",
                                           u"Введите имя компьютера."}));
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", false}, {u"ПК-2", true}}));

    Type({u"ПК 3", std::nullopt});
    form->MnuListAdd.impl().Choose();
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", false}, {u"ПК-2", true}}));
    EXPECT_EQ(StoredByHand(), std::vector<std::u16string>{u"ПК-2"});
}

TEST_F(NamedComputersTest, ANameASourceFindsTooIsListedOnce) {
    StartWith({"\\\\ALPHA", "\\\\GAMMA"});
    Type({u"alpha"});
    form->MnuListAdd.impl().Choose();
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", true}, {u"GAMMA", false}}));
    EXPECT_EQ(StoredByHand(), std::vector<std::u16string>{u"alpha"});

    form->Command1.impl().Press(CmdRefresh);
    ASSERT_EQ(form->List1.Count(), 2);
    // Taken out of the user's own, it stays as the source's.
    ASSERT_TRUE(RemovalOffered(u"alpha"));
    form->MnuListRemove.impl().Choose();
    EXPECT_EQ(StoredByHand(), std::vector<std::u16string>{});
    EXPECT_EQ(form->List1.Count(), 2);
    EXPECT_FALSE(RemovalOffered(form->List1.Item(0)));
}

TEST_F(NamedComputersTest, RemovingAComputerAddedByHandTakesItOutOfTheListAndTheRecord) {
    StartWith({"\\\\ALPHA"});
    Type({u"ws1.corp"});
    form->MnuListAdd.impl().Choose();
    Type({u"10.0.0.7"});
    form->MnuListAdd.impl().Choose();
    ASSERT_TRUE(RemovalOffered(u"ws1.corp"));
    form->MnuListRemove.impl().Choose();
    EXPECT_EQ(Listed(), (Items{{u"10.0.0.7", true}, {u"ALPHA", false}}));
    EXPECT_EQ(StoredByHand(), std::vector<std::u16string>{u"10.0.0.7"});
    Restart();
    EXPECT_EQ(Listed(), (Items{{u"10.0.0.7", false}, {u"ALPHA", false}}));
}

TEST_F(NamedComputersTest, ThePolicysComputersAreListedForEveryUserAndCannotBeRemoved) {
    // Numbered from 1; the list ends where a number is missing; a value that
    // names no computer is left out.
    SetPolicy({{"1", u"POL-1"}, {"2", u"\\\\pol-2"}, {"3", u"два слова"}, {"4", u"POL-4"},
               {"6", u"POL-6"}});
    StartWith({"\\\\ALPHA", "\\\\POL-2"});
    EXPECT_EQ(Listed(), (Items{{u"ALPHA", false}, {u"POL-1", false}, {u"pol-2", false},
                               {u"POL-4", false}}));
    EXPECT_FALSE(RemovalOffered(u"POL-1"));
    // Typed by the user too, it is still the policy's.
    Type({u"pol-1"});
    form->MnuListAdd.impl().Choose();
    EXPECT_FALSE(RemovalOffered(u"POL-1"));
    form->MnuListRemove.impl().Choose();
    EXPECT_EQ(form->List1.Count(), 4);
}

TEST_F(NamedComputersTest, NothingIsAddedWhileASendIsUnderWay) {
    StartWith({"\\ALPHA"});
    form->List1.impl().ClickItem(0);
    form->Text1.impl().Type(u"обед");
    doubles::Messenger().held = {u"ALPHA"};
    bool seen = false;
    doubles::WhileWaiting() = [&] {
        if (seen || doubles::HeldSendsWaiting() != 1) return;
        form->List1.impl().RightClick(0);
        seen = !form->MnuListAdd.impl().enabled;
        doubles::ReleaseSend(u"ALPHA");
    };
    form->Command1.impl().Press(CmdSend);
    EXPECT_TRUE(seen);
    form->List1.impl().RightClick(0);
    EXPECT_TRUE(form->MnuListAdd.impl().enabled);
}

// --- /to:* and /to:@FILE -------------------------------------------------------------

TEST(EveryComputerTest, TheNamedComputersFollowTheSources) {
    doubles::Reset();
    doubles::Network().resources = {doubles::Computer("\\\\ALPHA")};
    auto& user = doubles::Registry().keys[UserKey]["Added"];
    user = {platform::RegMultiSz, Units(std::u16string(u"ws9\0alpha\0\0", 11))};
    auto& policy = doubles::Registry().keys[PolicyKey]["1"];
    policy = {platform::RegSz, Units(std::u16string(u"POL\0", 4))};
    EXPECT_EQ(EveryComputer(DiscoveryTimes{}),
              (std::vector<std::u16string>{u"ALPHA", u"POL", u"ws9", u"alpha"}));
}

std::u16string Legacy(std::string_view bytes) {
    std::u16string text;
    // Windows-1251's capitals.
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        text += static_cast<char16_t>(byte >= 0xC0 ? 0x410 + byte - 0xC0 : byte);
    }
    return text;
}

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> names;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class NamesInFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(NamesInFileTest, OneNameALineWithoutBlanksAndComments) {
    EXPECT_EQ(NamesInFile(GetParam().bytes, &Legacy), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NamesInFileTest,
    ::testing::Values(
        FileCase{"Utf8", "; office\r\nPC-1\r\n\r\n  \\\\ПК-2 \r\n# old\r\nPC-3",
                 {u"PC-1", u"ПК-2", u"PC-3"}},
        FileCase{"Utf8Marked", "\xEF\xBB\xBF\xD0\x9F\xD0\x9A\n", {u"ПК"}},
        FileCase{"Utf16Marked", std::string("\xFF\xFE" "A\0\r\0\n\0\x1F\x04", 10), {u"A", u"П"}},
        FileCase{"Ansi", "\xCF\xCA\n", {u"\u041F\u041A"}},
        FileCase{"Empty", "", {}}),
    CaseName<FileCase>);

TEST(NameFilesTest, EachFileGivesItsNamesInItsPlaceAndOneUnreadableNamesIt) {
    doubles::Files()[u"list.txt"] = "b\nC\n";
    ScriptCommand command = ParseCommandLine(u"pellwyn.exe /to:a,@list.txt /to:c,d text");
    TakeNameFiles(command);
    ASSERT_EQ(command.kind, StartKind::Send);
    EXPECT_EQ(command.names, (std::vector<std::u16string>{u"a", u"b", u"C", u"d"}));

    command = ParseCommandLine(u"pellwyn.exe /to:a /to:\"@нет файла.txt\" text");
    TakeNameFiles(command);
    EXPECT_EQ(command.kind, StartKind::Wrong);
    EXPECT_EQ(command.mistake,
              u"Не удалось прочитать файл со списком компьютеров \"нет файла.txt\".");

    doubles::Files()[u"big.txt"] = std::string(MostListBytes + 1, 'a');
    command = ParseCommandLine(u"pellwyn.exe /to:@big.txt text");
    TakeNameFiles(command);
    EXPECT_EQ(command.kind, StartKind::Wrong);
    doubles::Files().clear();
}

}  // namespace

// The computer list from the directory when the browse list has none.
#include <optional>

#include "DirectoryDouble.h"
#include "DiscoveryDouble.h"
#include "Fixture.h"
#include "network/ComputerSources.h"
#include "network/DirectoryComputers.h"

namespace {

using doubles::Directory;
using doubles::Journal;
using doubles::JournalOf;
using doubles::Network;
using doubles::Registry;

const std::string SettingKey = "Software\\pellwyn\\Directory";

doubles::RegistryValue Sz(const std::u16string& text, bool terminated = true) {
    std::vector<std::uint8_t> data;
    for (char16_t c : text) {
        data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminated) data.insert(data.end(), {0, 0});
    return {platform::RegSz, data};
}

std::vector<std::u16string> Names(const std::string& prefix, int n) {
    std::vector<std::u16string> names;
    for (int i = 0; i < n; ++i) {
        std::u16string name(prefix.begin(), prefix.end());
        for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
        names.push_back(name);
    }
    return names;
}

class DirectoryTest : public FormTest {
protected:
    DirectoryTest() {
        doubles::ResetDirectory();
        Network().openResult = 1222;   // no browse list, as on current Windows
    }
    ~DirectoryTest() override { doubles::ResetDirectory(); }
    void TearDown() override {
        doubles::Settle();
        // Sessions closed, searches abandoned, keys closed on every path.
        EXPECT_EQ(Directory().sessions, 0);
        EXPECT_EQ(Directory().searches, 0);
        EXPECT_EQ(Registry().open, 0);
    }

    // Starts the window and lets the read it starts come to its end.
    Form1& Start() {
        FormTest::Start();
        doubles::Settle();
        return *form;
    }

    void SetServer(const std::u16string& server, const std::u16string& base = u"") {
        auto& key = Registry().keys[SettingKey];
        key["Server"] = Sz(server);
        if (!base.empty()) key["Base"] = Sz(base);
    }

    std::vector<std::u16string> Items() {
        std::vector<std::u16string> items;
        for (int i = 0; i < form->List1.Count(); ++i) items.push_back(form->List1.Item(i));
        return items;
    }

    void Refresh() {
        form->Command1.impl().Press(CmdRefresh);
        doubles::Settle();
    }

    static bool Asked() { return !JournalOf("ProbeTcp").empty(); }
};

TEST_F(DirectoryTest, FillsTheListWhenTheBrowseListFailsAtOnce) {
    SetServer(u"dc1.corp.example");
    Directory().names = {u"ALPHA", u"Бета", u"gamma"};
    Start();
    EXPECT_EQ(Items().size(), 3u);
    const auto& rows = *form->network.NetResources;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].RemoteName, u"\\\\Бета");
    EXPECT_EQ(rows[1].Scope, 2u);
    EXPECT_EQ(rows[1].Type, 0u);
    EXPECT_EQ(rows[1].DisplayType, 2u);
    EXPECT_EQ(rows[1].Usage, 2u);
    EXPECT_TRUE(InOrder({"ProbeTcp(dc1.corp.example,389,5000)",
                         "LdapOpen(dc1.corp.example,389)", "LdapReadRootDse(5000)",
                         "LdapBindNegotiate(5000)", "LdapSearchInitPage(DC=corp,DC=example)",
                         "LdapGetNextPage(name,1000,5000)", "LdapSearchAbandonPage",
                         "LdapClose"}));
    EXPECT_EQ(Directory().filter,
              u"(&(objectCategory=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2)))");
    EXPECT_EQ(Directory().attribute, u"name");
}

TEST_F(DirectoryTest, FillsTheListWhenTheBrowseListListsNone) {
    Network().openResult = 0;   // opens, then no more items at once
    SetServer(u"dc1");
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
}

TEST_F(DirectoryTest, ABrowseListWithComputersWinsAndTheDirectoryIsNotAsked) {
    Network().openResult = 0;
    Network().resources = {doubles::Computer("\\\\BROWSED")};
    SetServer(u"dc1");
    Directory().names = {u"ALPHA"};
    Start();
    Refresh();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"BROWSED"});
    EXPECT_FALSE(Asked());
    // Not even its setting is read.
    for (const std::string& opened : JournalOf("RegOpenKeyExW")) {
        EXPECT_EQ(opened.find("\\Directory"), std::string::npos) << opened;
    }
}

TEST_F(DirectoryTest, AWorkgroupComputerWithoutTheSettingAsksNobody) {
    Directory().domainController = u"dc1.corp.example";   // would answer, if asked
    Directory().names = {u"ALPHA"};
    Start();
    Refresh();
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Count("JoinedToDomain"), 2);
    EXPECT_TRUE(JournalOf("DomainControllerName").empty());
    EXPECT_FALSE(Asked());
}

TEST_F(DirectoryTest, AJoinedComputerAsksItsDomainController) {
    Directory().joined = true;
    Directory().domainController = u"dc1.corp.example";
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
    EXPECT_TRUE(InOrder({"JoinedToDomain", "DomainControllerName(5000)",
                         "ProbeTcp(dc1.corp.example,389,5000)"}));
}

// However long the domain controller takes to find, the read keeps to its budget.
TEST_F(DirectoryTest, FindingTheDomainControllerSharesTheBudget) {
    Directory().joined = true;
    Directory().domainController = u"dc1.corp.example";
    Directory().names = {u"ALPHA"};
    Directory().takes = {{"DomainControllerName", 1200}};
    Start();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
    EXPECT_TRUE(InOrder({"DomainControllerName(5000)", "ProbeTcp(dc1.corp.example,389,3800)"}));

    Directory().takes = {{"DomainControllerName", 600000}};
    const std::uint32_t start = Directory().now;
    Refresh();
    EXPECT_EQ(Directory().now - start, DirectoryTimeBudgetMs);
    EXPECT_EQ(JournalOf("ProbeTcp").size(), 1u);
    // The list as the last good read left it.
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
}

// The read runs off the window's thread: the window is on the screen, and
// says it is searching, before the directory is asked anything.
TEST_F(DirectoryTest, TheWindowShowsBeforeTheDirectoryAnswers) {
    SetServer(u"dc1");
    Directory().names = {u"BETA", u"ALPHA"};
    doubles::Discovery().holdWorkers = true;
    FormTest::Start();
    EXPECT_TRUE(Window().visible);
    EXPECT_FALSE(Asked());
    EXPECT_EQ(form->List1.Count(), 0);
    EXPECT_EQ(form->List1.impl().ShownText(), u"Идёт поиск…");
    doubles::Settle();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ALPHA", u"BETA"}));
    EXPECT_EQ(form->List1.impl().ShownText(), u"");
    EXPECT_TRUE(InOrder({"Window.Show", "ProbeTcp(dc1,389,5000)", "LdapClose"}));
}

TEST_F(DirectoryTest, ARefreshDuringAReadStartsAfreshAndTheOlderAnswerIsDropped) {
    SetServer(u"dc1");
    Directory().names = {u"ALPHA"};
    doubles::Discovery().holdWorkers = true;
    FormTest::Start();
    form->Command1.impl().Press(CmdRefresh);
    doubles::ReleaseWorkers();
    doubles::JoinWorkers();
    EXPECT_EQ(JournalOf("ProbeTcp").size(), 2u);
    ASSERT_EQ(doubles::PostedTasks(), 2);
    doubles::Settle();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
}

TEST_F(DirectoryTest, AJoinedComputerWithoutADomainControllerAsksNobody) {
    Directory().joined = true;
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(Asked());
}

TEST_F(DirectoryTest, TheSettingWinsOverTheDomain) {
    Directory().joined = true;
    Directory().domainController = u"dc1.corp.example";
    SetServer(u"ldap.branch:3389");
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_TRUE(JournalOf("DomainControllerName").empty());
    EXPECT_TRUE(InOrder({"ProbeTcp(ldap.branch,3389,5000)", "LdapOpen(ldap.branch,3389)"}));
}

TEST_F(DirectoryTest, AnUnbracketedRegistryTextIsReadToItsEnd) {
    Registry().keys[SettingKey]["Server"] = Sz(u"dc7", false);
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_TRUE(InOrder({"ProbeTcp(dc7,389,5000)"}));
}

TEST_F(DirectoryTest, ASettingThatIsNotTextIsNoSetting) {
    Registry().keys[SettingKey]["Server"] = {platform::RegDword, {1, 0, 0, 0}};
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_FALSE(Asked());
}

struct DirectoryBindCase {
    const char* name;
    std::uint32_t negotiate, anonymous;
    bool listed, triedAnonymous;
};

void PrintTo(const DirectoryBindCase& c, std::ostream* os) { *os << c.name; }

class DirectoryBindTest : public DirectoryTest, public ::testing::WithParamInterface<DirectoryBindCase> {};

TEST_P(DirectoryBindTest, BindsAsTheUserThenAnonymously) {
    const DirectoryBindCase& c = GetParam();
    SetServer(u"dc1");
    Directory().negotiate = c.negotiate;
    Directory().anonymous = c.anonymous;
    Directory().names = {u"ALPHA"};
    Start();
    EXPECT_EQ(Items().size(), c.listed ? 1u : 0u);
    EXPECT_EQ(JournalOf("LdapBindAnonymous").size(), c.triedAnonymous ? 1u : 0u);
    EXPECT_EQ(JournalOf("LdapSearchInitPage").size(), c.listed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Binds, DirectoryBindTest,
    ::testing::Values(DirectoryBindCase{"AsTheUser", 0, 49, true, false},
                      DirectoryBindCase{"AnonymouslyAfterNegotiateFails", platform::LdapLocalError, 0,
                               true, true},
                      DirectoryBindCase{"NotAtAll", 49, 48, false, true}),
    CaseName<DirectoryBindCase>);

struct DirectoryBaseCase {
    const char* name;
    std::u16string setting;
    platform::RootDse root;
    std::u16string base;   // empty: no search
};

void PrintTo(const DirectoryBaseCase& c, std::ostream* os) { *os << c.name; }

class DirectoryBaseTest : public DirectoryTest, public ::testing::WithParamInterface<DirectoryBaseCase> {};

TEST_P(DirectoryBaseTest, SearchesUnderTheRightBase) {
    const DirectoryBaseCase& c = GetParam();
    SetServer(u"dc1", c.setting);
    Directory().rootDse = c.root;
    Directory().names = {u"ALPHA"};
    Start();
    if (c.base.empty()) {
        EXPECT_TRUE(JournalOf("LdapSearchInitPage").empty());
        EXPECT_TRUE(Items().empty());
    } else {
        EXPECT_EQ(Directory().base, c.base);
        EXPECT_EQ(Items().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bases, DirectoryBaseTest,
    ::testing::Values(
        DirectoryBaseCase{"FromTheSetting", u"OU=Branch,DC=corp", {{u"DC=corp"}, {u"DC=other"}},
                 u"OU=Branch,DC=corp"},
        DirectoryBaseCase{"FromDefaultNamingContext", u"", {{u"DC=corp"}, {u"DC=other"}}, u"DC=corp"},
        DirectoryBaseCase{"FromTheFirstNamingContext", u"", {{}, {u"DC=first", u"DC=second"}},
                 u"DC=first"},
        DirectoryBaseCase{"SkippingAnEmptyDefault", u"", {{u""}, {u"", u"DC=second"}}, u"DC=second"},
        DirectoryBaseCase{"NoneAtAll", u"", {{}, {}}, u""}),
    CaseName<DirectoryBaseCase>);

// What the user set and what the policy sets, each value on its own; a
// missing value is nullopt, a present empty one u"".
struct DirectoryPolicyCase {
    const char* name;
    std::optional<std::u16string> ownServer, ownBase, policyServer, policyBase;
    std::string asked;     // the ProbeTcp of the server read; empty: none
    std::u16string base;   // where the search starts
};

void PrintTo(const DirectoryPolicyCase& c, std::ostream* os) { *os << c.name; }

class DirectoryPolicyTest : public DirectoryTest,
                            public ::testing::WithParamInterface<DirectoryPolicyCase> {};

TEST_P(DirectoryPolicyTest, ThePolicyWinsValueByValue) {
    const DirectoryPolicyCase& c = GetParam();
    const std::string policyKey = "HKLM\\Software\\Policies\\pellwyn\\Directory";
    auto set = [](const std::string& key, const char* value,
                  const std::optional<std::u16string>& text) {
        if (text) Registry().keys[key][value] = Sz(*text);
    };
    set(SettingKey, "Server", c.ownServer);
    set(SettingKey, "Base", c.ownBase);
    set(policyKey, "Server", c.policyServer);
    set(policyKey, "Base", c.policyBase);
    Directory().rootDse = {{u"DC=corp"}, {}};
    Directory().names = {u"ALPHA"};
    Start();
    if (c.asked.empty()) {
        EXPECT_FALSE(Asked());
    } else {
        EXPECT_TRUE(InOrder({c.asked}));
        EXPECT_EQ(Directory().base, c.base);
    }
    EXPECT_EQ(Registry().open, 0);
    // Reading the policy creates no key under either root.
    EXPECT_EQ(Registry().keys.count(policyKey), c.policyServer || c.policyBase ? 1u : 0u);
    EXPECT_EQ(Registry().keys.count(SettingKey), c.ownServer || c.ownBase ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DirectoryPolicyTest,
    ::testing::Values(
        DirectoryPolicyCase{"OwnOnly", u"own", u"OU=Own,DC=corp", {}, {}, "ProbeTcp(own,389,5000)",
                            u"OU=Own,DC=corp"},
        DirectoryPolicyCase{"PolicyOnly", {}, {}, u"gp:3389", u"OU=Gp,DC=corp",
                            "ProbeTcp(gp,3389,5000)", u"OU=Gp,DC=corp"},
        DirectoryPolicyCase{"PolicyOverBoth", u"own", u"OU=Own,DC=corp", u"gp", u"OU=Gp,DC=corp",
                            "ProbeTcp(gp,389,5000)", u"OU=Gp,DC=corp"},
        // The user's Base belongs to the user's server, not to the policy's.
        DirectoryPolicyCase{"PolicyServerWithoutBaseStartsAtTheDefault", u"own", u"OU=Own,DC=corp",
                            u"gp", {}, "ProbeTcp(gp,389,5000)", u"DC=corp"},
        DirectoryPolicyCase{"PolicyBaseOwnServer", u"own", {}, {}, u"OU=Gp,DC=corp",
                            "ProbeTcp(own,389,5000)", u"OU=Gp,DC=corp"},
        DirectoryPolicyCase{"AnEmptyPolicyBaseMeansTheDefault", u"own", u"OU=Own,DC=corp", u"gp",
                            u"", "ProbeTcp(gp,389,5000)", u"DC=corp"},
        DirectoryPolicyCase{"AnEmptyPolicyServerMeansNone", u"own", {}, u"", {}, "", u""}),
    CaseName<DirectoryPolicyCase>);

// A policy value that is not text forbids the directory, the user's and the
// domain's own alike; expandable text is text.
TEST_F(DirectoryTest, APolicyValueThatIsNotTextMeansNoDirectory) {
    const std::string policyKey = "HKLM\\Software\\Policies\\pellwyn\\Directory";
    const struct {
        const char* value;
        doubles::RegistryValue policy;
        bool read;
    } cases[] = {
        {"Server", {platform::RegDword, {1, 0, 0, 0}}, false},
        {"Base", {platform::RegDword, {1, 0, 0, 0}}, false},
        {"Server", {3, {'g', 0, 'p', 0}}, false},
        {"Server", {platform::RegExpandSz, {'g', 0, 'p', 0, 0, 0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " of type " + std::to_string(c.policy.type));
        form.reset();
        doubles::Reset();
        SetServer(u"own");
        Registry().keys[policyKey][c.value] = c.policy;
        Directory().names = {u"ALPHA"};
        Start();
        EXPECT_EQ(Asked(), c.read);
        EXPECT_EQ(Items().empty(), !c.read);
    }
}

TEST_F(DirectoryTest, ReadsEveryPageOfAThousand) {
    SetServer(u"dc1");
    Directory().names = Names("PC", 2500);
    Start();
    EXPECT_EQ(Items().size(), 2500u);
    // Three full or partial pages, then the one that says there is no more.
    EXPECT_EQ(Directory().pageSizes, (std::vector<std::uint32_t>{1000, 1000, 1000, 1000}));
}

TEST_F(DirectoryTest, AnEmptyDirectoryLeavesTheList) {
    SetServer(u"dc1");
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_FALSE(form->network.NetResources.has_value());
}

TEST_F(DirectoryTest, EmptyNamesAreLeftOut) {
    SetServer(u"dc1");
    Directory().names = {u"ALPHA", u"", u"BETA"};
    Start();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ALPHA", u"BETA"}));
}

struct DirectoryFailureCase {
    const char* name;
    void (*arrange)();
};

void PrintTo(const DirectoryFailureCase& c, std::ostream* os) { *os << c.name; }

class DirectoryFailureTest : public DirectoryTest, public ::testing::WithParamInterface<DirectoryFailureCase> {};

// A directory that failed leaves the list as the browse list left it: here the
// directory's own good list of the refresh before.
TEST_P(DirectoryFailureTest, KeepsNothingHalfRead) {
    SetServer(u"dc1");
    Directory().names = {u"OLD1", u"OLD2"};
    Start();
    ASSERT_EQ(Items().size(), 2u);
    Directory().names = Names("NEW", 2500);
    GetParam().arrange();
    Refresh();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"OLD1", u"OLD2"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DirectoryFailureTest,
    ::testing::Values(
        DirectoryFailureCase{"Refused", [] { Directory().reach = platform::Reach::Refused; }},
        DirectoryFailureCase{"Unresolved", [] { Directory().reach = platform::Reach::Unknown; }},
        DirectoryFailureCase{"NoSession", [] { Directory().openFails = true; }},
        DirectoryFailureCase{"RootDseRefused", [] { Directory().rootDseResult = 0x32; }},
        DirectoryFailureCase{"SearchNotStarted", [] { Directory().initPageFails = true; }},
        DirectoryFailureCase{"FirstPage", [] { Directory().failPage[0] = 0x20; }},
        DirectoryFailureCase{"SecondPage", [] { Directory().failPage[1] = platform::LdapServerDown; }},
        DirectoryFailureCase{"SizeLimitOnTheThirdPage", [] { Directory().failPage[2] = 4; }}),
    CaseName<DirectoryFailureCase>);

TEST_F(DirectoryTest, AServerThatFailsFromTheStartLeavesTheListEmpty) {
    SetServer(u"dc1");
    Directory().reach = platform::Reach::Refused;
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(JournalOf("LdapOpen").empty());
}

struct DirectoryTimeCase {
    const char* name;
    std::map<std::string, std::uint32_t> takes;
    bool listed;
    std::uint32_t mostMs = DirectoryTimeBudgetMs;
};

void PrintTo(const DirectoryTimeCase& c, std::ostream* os) { *os << c.name; }

class DirectoryTimeTest : public DirectoryTest, public ::testing::WithParamInterface<DirectoryTimeCase> {};

// However the time goes, a server that stops answering holds the program for
// the budget at most: each step waits only what is left, and each page after
// the first has the budget again.
TEST_P(DirectoryTimeTest, StaysWithinTheBudget) {
    const DirectoryTimeCase& c = GetParam();
    SetServer(u"dc1");
    Directory().names = Names("PC", 3500);
    Directory().takes = c.takes;
    Directory().negotiate = platform::LdapLocalError;   // so the anonymous bind runs too
    const std::uint32_t start = Directory().now;
    Start();
    EXPECT_LE(Directory().now - start, c.mostMs);
    EXPECT_EQ(!Items().empty(), c.listed);
    if (c.listed) EXPECT_EQ(Items().size(), 3500u);
}

INSTANTIATE_TEST_SUITE_P(
    Times, DirectoryTimeTest,
    ::testing::Values(
        DirectoryTimeCase{"AllQuick", {}, true},
        DirectoryTimeCase{"ASilentAddress", {{"ProbeTcp", 600000}}, false},
        DirectoryTimeCase{"ARootDseNeverAnswered", {{"LdapReadRootDse", 600000}}, false},
        DirectoryTimeCase{"AnAnonymousBindNeverAnswered", {{"LdapBindAnonymous", 600000}}, false},
        DirectoryTimeCase{"ANegotiateBindNeverAnswered", {{"LdapBindNegotiate", 600000}}, false},
        DirectoryTimeCase{"APageNeverAnswered", {{"LdapGetNextPage", 600000}}, false},
        DirectoryTimeCase{"SlowStepsThatFitTogether",
                 {{"ProbeTcp", 800}, {"LdapReadRootDse", 800}, {"LdapGetNextPage", 500}}, true},
        DirectoryTimeCase{"SlowPagesThatEachArriveInTime", {{"LdapGetNextPage", 4000}}, true,
                          5 * 4000},
        DirectoryTimeCase{"ASlowConnectLeavesTooLittle",
                 {{"ProbeTcp", 4000}, {"LdapReadRootDse", 1500}}, false}),
    CaseName<DirectoryTimeCase>);

// A bind still running holds the session: nothing else may use it.
TEST_F(DirectoryTest, ANegotiateBindThatTimesOutEndsTheRead) {
    SetServer(u"dc1");
    Directory().names = {u"ALPHA"};
    Directory().takes = {{"LdapBindNegotiate", 600000}};
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(JournalOf("LdapBindAnonymous").empty());
    EXPECT_TRUE(InOrder({"LdapBindNegotiate(5000)", "LdapClose"}));
}

TEST_F(DirectoryTest, ALaterPageThatNeverArrivesIsGivenUpWithinTheBudget) {
    SetServer(u"dc1");
    Directory().names = Names("PC", 3500);
    Directory().takes = {{"LdapGetNextPage", 1000}};
    Directory().pageTakes[2] = 600000;
    const std::uint32_t start = Directory().now;
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Directory().now - start, 2000u + DirectoryTimeBudgetMs);
}

TEST_F(DirectoryTest, EachStepWaitsOnlyWhatIsLeft) {
    SetServer(u"dc1");
    Directory().names = Names("PC", 1500);
    Directory().negotiate = platform::LdapLocalError;
    Directory().takes = {{"ProbeTcp", 1000}, {"LdapReadRootDse", 1000},
                         {"LdapBindNegotiate", 200}, {"LdapBindAnonymous", 300},
                         {"LdapGetNextPage", 700}};
    Start();
    EXPECT_TRUE(InOrder({"ProbeTcp(dc1,389,5000)", "LdapReadRootDse(4000)",
                         "LdapBindNegotiate(3000)", "LdapBindAnonymous(2800)", "LdapGetNextPage(name,1000,2500)",
                         "LdapGetNextPage(name,1000,5000)", "LdapGetNextPage(name,1000,5000)"}));
    EXPECT_EQ(Items().size(), 1500u);
}

struct DirectoryReasonCase {
    const char* name;
    void (*arrange)();
    const char16_t* reason;
};

void PrintTo(const DirectoryReasonCase& c, std::ostream* os) { *os << c.name; }

class DirectoryReasonTest : public DirectoryTest,
                            public ::testing::WithParamInterface<DirectoryReasonCase> {};

// Discovery finds nobody after it; the directory's reason is the one given.
TEST_P(DirectoryReasonTest, AnEmptyListSaysWhyTheDirectoryGaveNone) {
    SetServer(u"dc1");
    Directory().names = {u"ALPHA"};
    GetParam().arrange();
    Start();
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(doubles::Utf8(form->List1.impl().ShownText()),
              doubles::Utf8(std::u16string(u"Нет компьютеров\r\n") + GetParam().reason));
    EXPECT_EQ(form->List1.EmptyText(), form->List1.impl().ShownText());
}

constexpr char16_t RefusedReason[] = u"каталог отказал";
constexpr char16_t UnreachableReason[] = u"каталог не ответил";

INSTANTIATE_TEST_SUITE_P(
    Reasons, DirectoryReasonTest,
    ::testing::Values(
        DirectoryReasonCase{"EveryBindRefused",
                            [] {
                                Directory().negotiate = 49;
                                Directory().anonymous = 48;
                            },
                            RefusedReason},
        // Active Directory as it is set up: the anonymous bind works, its search does not.
        DirectoryReasonCase{"SearchRefused", [] { Directory().failPage[0] = 1; }, RefusedReason},
        DirectoryReasonCase{"RootDseRefused", [] { Directory().rootDseResult = 0x32; },
                            RefusedReason},
        DirectoryReasonCase{"NothingListens", [] { Directory().reach = platform::Reach::Refused; },
                            UnreachableReason},
        DirectoryReasonCase{"NameNotFound", [] { Directory().reach = platform::Reach::Unknown; },
                            UnreachableReason},
        DirectoryReasonCase{"SilentAddress", [] { Directory().takes = {{"ProbeTcp", 600000}}; },
                            UnreachableReason},
        DirectoryReasonCase{"RootDseNeverAnswered",
                            [] { Directory().takes = {{"LdapReadRootDse", 600000}}; },
                            UnreachableReason},
        DirectoryReasonCase{"BindNeverAnswered",
                            [] { Directory().takes = {{"LdapBindNegotiate", 600000}}; },
                            UnreachableReason},
        DirectoryReasonCase{"ServerGoneDuringTheSearch",
                            [] {
                                Directory().names = Names("PC", 1500);
                                Directory().failPage[1] = platform::LdapServerDown;
                            },
                            UnreachableReason},
        DirectoryReasonCase{"NoDomainController",
                            [] {
                                Registry().keys.erase(SettingKey);
                                Directory().joined = true;
                            },
                            UnreachableReason},
        DirectoryReasonCase{"BadServerSetting",
                            [] { Registry().keys[SettingKey]["Server"] = Sz(u"dc1:ldap"); },
                            UnreachableReason},
        DirectoryReasonCase{"NoComputerInIt", [] { Directory().names.clear(); },
                            u"в каталоге их нет"},
        DirectoryReasonCase{"OnlyNamelessOnes", [] { Directory().names = {u"", u""}; },
                            u"в каталоге их нет"}),
    CaseName<DirectoryReasonCase>);

struct DirectoryServerCase {
    const char* name;
    std::u16string text;
    bool valid;
    std::u16string host;
    std::uint16_t port;
};

void PrintTo(const DirectoryServerCase& c, std::ostream* os) { *os << c.name; }

class DirectoryServerTextTest : public ::testing::TestWithParam<DirectoryServerCase> {};

TEST_P(DirectoryServerTextTest, SplitsHostAndPort) {
    const DirectoryServerCase& c = GetParam();
    std::u16string host;
    std::uint16_t port = 0;
    ASSERT_EQ(SplitServer(c.text, host, port), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DirectoryServerTextTest,
    ::testing::Values(DirectoryServerCase{"HostOnly", u"dc1.corp", true, u"dc1.corp", 389},
                      DirectoryServerCase{"HostAndPort", u"127.0.0.1:38901", true, u"127.0.0.1", 38901},
                      DirectoryServerCase{"HighestPort", u"h:65535", true, u"h", 65535},
                      DirectoryServerCase{"BracketedV6", u"[::1]:636", true, u"::1", 636},
                      DirectoryServerCase{"BareV6", u"fe80::1", true, u"fe80::1", 389},
                      DirectoryServerCase{"Empty", u"", false, u"", 0},
                      DirectoryServerCase{"NoHost", u":389", false, u"", 0},
                      DirectoryServerCase{"EmptyPort", u"h:", false, u"", 0},
                      DirectoryServerCase{"PortZero", u"h:0", false, u"", 0},
                      DirectoryServerCase{"PortTooHigh", u"h:65536", false, u"", 0},
                      DirectoryServerCase{"PortNotANumber", u"h:ldap", false, u"", 0},
                      DirectoryServerCase{"UnclosedBracket", u"[::1:389", false, u"", 0}),
    CaseName<DirectoryServerCase>);

}  // namespace

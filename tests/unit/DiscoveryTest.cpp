// Finding workgroup computers: the probe on every interface, the matches read
// within the listening window, a resolve for a computer that gives no XAddrs,
// one metadata request per computer, and the names joining the list on the
// window's thread.
#include <mutex>

#include "DiscoveryDouble.h"
#include "Fixture.h"
#include "ThreadsDouble.h"
#include "WsdMessages.h"
#include "network/ComputerSources.h"
#include "network/DiscoverySearch.h"
#include "platform/DiscoverySockets.h"

namespace {

using doubles::Discovery;

constexpr std::uint32_t Ip(int a, int b, int c, int d) {
    return (static_cast<std::uint32_t>(a) << 24) | (b << 16) | (c << 8) | d;
}

struct Simulated {
    std::uint32_t address;
    std::string endpoint;
    std::string computer;        // the pub:Computer text; empty: a printer
    std::uint32_t afterMs = 20;  // answers this long after each probe, twice
    bool xaddrs = true;          // false: its ProbeMatches give none, as wsdd's
    int resolveAfterMs = 20;     // answers a Resolve for its endpoint this long after; -1 never
    bool answersEveryResolve = false;  // with its own endpoint, whatever was asked
    bool answersProbes = true;
    std::string resolveRelatesTo;  // set: its ResolveMatches relate to this instead
    std::string resolveXAddrHost;  // set: its ResolveMatch names this host
};

std::string Dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
           std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

std::string Endpoint(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:%08d-0000-4000-8000-000000000000", n);
    return text;
}

bool IsResolve(const std::string& sent) {
    return sent.find("/discovery/Resolve</wsa:Action>") != std::string::npos;
}

// The network the double plays: each computer answers every probe twice, a
// Resolve for it once, and serves its metadata.
void Simulate(const std::vector<Simulated>& computers) {
    Discovery().answer = [computers](std::uint32_t, const std::string& sent) {
        std::vector<doubles::Datagram> out;
        const std::string id = doubles::MessageIdIn(sent);
        for (const Simulated& c : computers) {
            const std::string xaddr =
                "http://" + Dotted(c.address) + ":5357/" + c.endpoint.substr(9);
            const std::string types =
                c.computer.empty() ? "wsdp:Device" : "wsdp:Device pub:Computer";
            if (IsResolve(sent)) {
                const bool asked =
                    sent.find("<wsa:Address>" + c.endpoint + "</wsa:Address>") != std::string::npos;
                if (c.resolveAfterMs < 0 || (!asked && !c.answersEveryResolve)) continue;
                const std::string where = c.resolveXAddrHost.empty()
                                              ? xaddr
                                              : "http://" + c.resolveXAddrHost + ":5357/x";
                out.push_back({c.address,
                               wsd::ResolveMatches(
                                   c.resolveRelatesTo.empty() ? id : c.resolveRelatesTo,
                                   wsd::ResolveMatch(c.endpoint, where, types)),
                               static_cast<std::uint32_t>(c.resolveAfterMs)});
                continue;
            }
            if (!c.answersProbes) continue;
            const std::string match =
                wsd::ProbeMatches(id, wsd::Match(c.endpoint, c.xaddrs ? xaddr : "", types));
            out.push_back({c.address, match, c.afterMs});
            out.push_back({c.address, match, c.afterMs + 5});
        }
        return out;
    };
    for (const Simulated& c : computers) {
        Discovery().http[c.address] = {wsd::ComputerMetadata(c.computer)};
    }
}

class Names {
public:
    std::function<void(const std::u16string&)> Sink() {
        return [this](const std::u16string& name) {
            std::lock_guard<std::mutex> guard(lock_);
            names_.push_back(doubles::Utf8(name));
        };
    }
    std::vector<std::string> Sorted() {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> out = names_;
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::mutex lock_;
    std::vector<std::string> names_;
};

class RunDiscoveryTest : public ::testing::Test {
protected:
    RunDiscoveryTest() { doubles::Reset(); }
    ~RunDiscoveryTest() override { doubles::ResetDiscovery(); }

    std::vector<std::string> Run(std::function<bool()> stop = [] { return false; }) {
        RunDiscovery(times, stop, names.Sink());
        doubles::JoinWorkers();
        EXPECT_EQ(Discovery().socketsOpen, 0);
        return names.Sorted();
    }

    DiscoveryTimes times;
    Names names;
};

const std::vector<Simulated> Office = {
    {Ip(10, 77, 0, 11), Endpoint(1), "ACCOUNTS/Domain:CORP"},
    {Ip(10, 77, 0, 12), Endpoint(2), "RECEPTION\\Workgroup:WORKGROUP"},
    {Ip(10, 77, 0, 13), Endpoint(3), ""},
    {Ip(10, 77, 0, 14), Endpoint(4), "БУХГАЛТЕРИЯ\\NotJoined"},
};

TEST_F(RunDiscoveryTest, ProbesEachInterfaceTwiceAndAsksEachComputerOnce) {
    Discovery().interfaces = {Ip(10, 77, 0, 2), Ip(192, 168, 5, 2)};
    Simulate(Office);
    EXPECT_EQ(Run(), (std::vector<std::string>{"ACCOUNTS", "RECEPTION", "БУХГАЛТЕРИЯ"}));

    const auto& sent = Discovery().sent;
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& d : sent) {
        EXPECT_EQ(d.address, Ip(239, 255, 255, 250));
        EXPECT_EQ(d.port, 3702);
        EXPECT_EQ(d.bytes, sent[0].bytes);  // the same probe, the same MessageID
    }
    EXPECT_EQ(sent[0].interfaceAddress, Ip(10, 77, 0, 2));
    EXPECT_EQ(sent[1].interfaceAddress, Ip(192, 168, 5, 2));
    EXPECT_GE(sent[2].at - sent[0].at, 50u);
    EXPECT_LE(sent[2].at - sent[0].at, 250u);

    // Two interfaces, two probes, two copies of each answer: one request for
    // each computer, none for the printer.
    const auto& posts = Discovery().posts;
    ASSERT_EQ(posts.size(), 3u);
    std::vector<std::uint32_t> asked;
    for (const auto& p : posts) {
        asked.push_back(p.address);
        EXPECT_EQ(p.port, 5357);
        EXPECT_EQ(p.maxBytes, 256u * 1024u);
        EXPECT_EQ(p.timeoutMs, 2000u);
        EXPECT_NE(p.body.find("/transfer/Get</wsa:Action>"), std::string::npos);
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{Ip(10, 77, 0, 11), Ip(10, 77, 0, 12),
                                                 Ip(10, 77, 0, 14)}));
    for (const auto& p : posts) {
        if (p.address == Ip(10, 77, 0, 12)) {
            EXPECT_EQ(p.path, u"/00000002-0000-4000-8000-000000000000");
            EXPECT_NE(p.body.find("<wsa:To>" + Endpoint(2) + "</wsa:To>"), std::string::npos);
        }
    }
}

TEST_F(RunDiscoveryTest, AnInterfaceWhoseSocketFailsLeavesTheOthers) {
    Discovery().interfaces = {Ip(10, 1, 0, 2), Ip(10, 77, 0, 2)};
    Discovery().cannotOpen = {Ip(10, 1, 0, 2)};
    Simulate({Office[0]});
    EXPECT_EQ(Run(), std::vector<std::string>{"ACCOUNTS"});
    EXPECT_EQ(Discovery().socketsOpened, 1);
}

TEST_F(RunDiscoveryTest, NoInterfaceMeansNothingIsSent) {
    Simulate(Office);
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Discovery().sent.empty());
    EXPECT_TRUE(Discovery().posts.empty());
}

TEST_F(RunDiscoveryTest, AnswersAfterTheListeningWindowAreIgnored) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    auto late = Office[1];
    late.afterMs = 3200;
    Simulate({Office[0], late});
    EXPECT_EQ(Run(), std::vector<std::string>{"ACCOUNTS"});
    // Listening ends with the window. The clock itself runs on while the
    // metadata requests, real threads, finish, by as much as the machine's load.
    EXPECT_GE(Discovery().closedAt, 3000u);
    EXPECT_LT(Discovery().closedAt, 3100u);
}

TEST_F(RunDiscoveryTest, FailedAndNamelessAnswersAreSkipped) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulate(Office);
    Discovery().http[Ip(10, 77, 0, 11)].fails = true;
    Discovery().http[Ip(10, 77, 0, 12)].body = "<notsoap/>";
    Discovery().http[Ip(10, 77, 0, 14)].body = std::string(256 * 1024 + 1, ' ');
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(Discovery().posts.size(), 3u);
}

TEST_F(RunDiscoveryTest, NoMoreThan32RequestsAtOnce) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    std::vector<Simulated> many;
    for (int i = 0; i < 50; ++i)
        many.push_back({Ip(10, 77, 1, i + 1), Endpoint(100 + i), "PC" + std::to_string(100 + i)});
    Simulate(many);
    for (auto& h : Discovery().http) h.second.holdMs = 30;
    EXPECT_EQ(Run().size(), 50u);
    EXPECT_LE(Discovery().mostPosting, 32);
    EXPECT_GT(Discovery().mostPosting, 1);
}

TEST_F(RunDiscoveryTest, StopsAtOnceWhenAsked) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulate(Office);
    EXPECT_TRUE(Run([] { return true; }).empty());
    EXPECT_LT(Discovery().clock, 100u);
}

// The requests share what the caller gave; none may outlive the run.
TEST_F(RunDiscoveryTest, AStopWhileAskingWaitsForTheRequestsAndReportsNothing) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulate(Office);
    for (auto& h : Discovery().http) h.second.holdMs = 200;
    RunDiscovery(times, [] { return platform::Milliseconds() >= 100; }, names.Sink());
    EXPECT_EQ(Discovery().posting, 0);
    doubles::JoinWorkers();
    EXPECT_EQ(Discovery().posts.size(), 3u);
    EXPECT_TRUE(names.Sorted().empty());
}

std::vector<doubles::SentDatagram> Resolves() {
    std::vector<doubles::SentDatagram> out;
    for (const auto& d : Discovery().sent) {
        if (IsResolve(d.bytes)) out.push_back(d);
    }
    return out;
}

std::vector<std::uint32_t> Asked() {
    std::vector<std::uint32_t> asked;
    for (const auto& p : Discovery().posts) asked.push_back(p.address);
    std::sort(asked.begin(), asked.end());
    return asked;
}

const Simulated Wsdd{Ip(10, 77, 0, 21), Endpoint(21), "FILES/Workgroup:WORKGROUP", 20, false};

TEST_F(RunDiscoveryTest, AComputerWithoutXAddrsIsResolvedOnceAndAsked) {
    Discovery().interfaces = {Ip(10, 77, 0, 2), Ip(192, 168, 5, 2)};
    Simulate({Office[0], Wsdd});
    EXPECT_EQ(Run(), (std::vector<std::string>{"ACCOUNTS", "FILES"}));
    // Two probes on two interfaces, each answered twice: one Resolve, on the
    // interface the first answer came in on, to the group.
    const auto resolves = Resolves();
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves[0].interfaceAddress, Ip(10, 77, 0, 2));
    EXPECT_EQ(resolves[0].address, Ip(239, 255, 255, 250));
    EXPECT_EQ(resolves[0].port, 3702);
    EXPECT_NE(resolves[0].bytes.find("<wsd:Resolve><wsa:EndpointReference><wsa:Address>" +
                                     Wsdd.endpoint + "</wsa:Address>"),
              std::string::npos);
    EXPECT_NE(doubles::MessageIdIn(resolves[0].bytes),
              doubles::MessageIdIn(Discovery().sent[0].bytes));
    EXPECT_EQ(Asked(), (std::vector<std::uint32_t>{Ip(10, 77, 0, 11), Wsdd.address}));
    for (const auto& p : Discovery().posts) {
        if (p.address == Wsdd.address) {
            EXPECT_EQ(p.port, 5357);
            EXPECT_EQ(p.path, u"/00000021-0000-4000-8000-000000000000");
            EXPECT_NE(p.body.find("<wsa:To>" + Wsdd.endpoint + "</wsa:To>"), std::string::npos);
        }
    }
}

struct ResolveCase {
    const char* name;
    Simulated wsdd;
    std::vector<Simulated> others;
    bool asked;  // whether the wsdd computer is asked for its name
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

Simulated WithResolve(void (*change)(Simulated&)) {
    Simulated c = Wsdd;
    change(c);
    return c;
}

const ResolveCase ResolveCases[] = {
    {"Answered", Wsdd, {}, true},
    {"AnsweredLate", WithResolve([](Simulated& c) { c.resolveAfterMs = 2500; }), {}, true},
    {"NeverAnswered", WithResolve([](Simulated& c) { c.resolveAfterMs = -1; }), {}, false},
    {"AnsweredAfterListening", WithResolve([](Simulated& c) { c.resolveAfterMs = 3100; }), {},
     false},
    {"RelatingToAnotherMessage",
     WithResolve([](Simulated& c) {
         c.resolveRelatesTo = "urn:uuid:00000000-0000-4000-8000-000000000000";
     }),
     {}, false},
    {"NamingAnotherAddress",
     WithResolve([](Simulated& c) { c.resolveXAddrHost = "10.77.0.99"; }), {}, false},
    // A host that answers every Resolve with its own endpoint gets no request
    // for a Resolve of another's, and the one asked for still does.
    {"AnsweredByAnotherEndpointToo", Wsdd,
     {{Ip(10, 77, 0, 40), Endpoint(40), "GREEDY\\Workgroup:WG", 20, true, 5, true, false}}, true},
    {"AnsweredOnlyByAnotherEndpoint", WithResolve([](Simulated& c) { c.resolveAfterMs = -1; }),
     {{Ip(10, 77, 0, 40), Endpoint(40), "GREEDY\\Workgroup:WG", 20, true, 5, true, false}}, false},
    // A host that heard the Resolve answers it for the endpoint another host
    // gave, with its own XAddrs: neither is asked.
    {"AnsweredForItByAnotherHost", WithResolve([](Simulated& c) { c.resolveAfterMs = -1; }),
     {{Ip(10, 77, 0, 66), Wsdd.endpoint, "IMPOSTOR\\Workgroup:WG", 20, true, 5, false, false}},
     false},
};

// /to:* takes each name from discovery's workers in its turn, asleep while
// another adds one.
TEST_F(RunDiscoveryTest, EveryComputerWaitsForItsTurnOnASignal) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulate(Office);
    const int waits = doubles::SignalWaits().waits;
    std::vector<std::u16string> found = EveryComputer(times);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION", u"БУХГАЛТЕРИЯ"}));
    EXPECT_GE(doubles::SignalWaits().waits - waits, 3);
}

// Names that differ only in case are one computer, in the window's list as for /to:*.
TEST(DiscoveredRowTest, NamesDifferingInCaseAreOneRow) {
    NetResourceTable table;
    DiscoveredRows added;
    const struct {
        std::u16string name;
        bool added;
    } rows[] = {{u"PC1", true}, {u"pc1", false}, {u"Касса", true}, {u"КАССА", false},
                {u"PC10", true}, {u"ёлка", true}, {u"ЁЛКА", false}};
    for (const auto& row : rows) {
        EXPECT_EQ(AddDiscoveredRow(table, added, row.name), row.added) << doubles::Utf8(row.name);
    }
    EXPECT_EQ(table->size(), 4u);

    NetResourceTable browsed = std::vector<NetResourceEntry>{};
    AddServerRow(*browsed, u"ALPHA");
    DiscoveredRows more;
    EXPECT_FALSE(AddDiscoveredRow(browsed, more, u"alpha"));
}

class ResolveTest : public RunDiscoveryTest, public ::testing::WithParamInterface<ResolveCase> {};

// Whatever comes of the Resolve, the rest goes on as it would, in the same time.
TEST_P(ResolveTest, OnlyTheResolvesOwnAnswerGivesItsXAddrs) {
    const ResolveCase& c = GetParam();
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    std::vector<Simulated> all = {Office[0], c.wsdd};
    all.insert(all.end(), c.others.begin(), c.others.end());
    Simulate(all);
    std::vector<std::string> expected = {"ACCOUNTS"};
    if (c.asked) expected.push_back("FILES");
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(Resolves().size(), 1u);
    std::vector<std::uint32_t> asked = {Ip(10, 77, 0, 11)};
    if (c.asked) asked.push_back(Wsdd.address);
    EXPECT_EQ(Asked(), asked);
    // Listening ends when it would have without the Resolve.
    EXPECT_GE(Discovery().closedAt, 3000u);
    EXPECT_LT(Discovery().closedAt, 3100u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResolveTest, ::testing::ValuesIn(ResolveCases),
                         CaseName<ResolveCase>);

// XAddrs that name another host are not followed, and a Resolve would only
// give them again.
TEST_F(RunDiscoveryTest, AComputerWhoseXAddrsAllPointElsewhereIsNeitherResolvedNorAsked) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Discovery().answer = [](std::uint32_t, const std::string& sent) {
        std::vector<doubles::Datagram> out;
        if (IsResolve(sent)) return out;
        out.push_back({Ip(10, 77, 0, 11),
                       wsd::ProbeMatches(doubles::MessageIdIn(sent),
                                         wsd::Match(Endpoint(1), "http://10.77.0.12:5357/x")),
                       20});
        return out;
    };
    Discovery().http[Ip(10, 77, 0, 12)] = {wsd::ComputerMetadata("DECOY\\NotJoined")};
    EXPECT_TRUE(Run().empty());
    EXPECT_TRUE(Resolves().empty());
    EXPECT_TRUE(Discovery().posts.empty());
}

// A host that sees the probe may claim any number of endpoints, each naming
// its own address: it is taken as one computer.
TEST_F(RunDiscoveryTest, AHostClaimingManyEndpointsCountsAsOne) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    const std::uint32_t flood = Ip(10, 77, 0, 30);
    Discovery().answer = [flood](std::uint32_t, const std::string& sent) {
        std::vector<doubles::Datagram> out;
        if (IsResolve(sent)) return out;
        const std::string id = doubles::MessageIdIn(sent);
        int n = 1000;
        for (int datagram = 0; datagram < 3; ++datagram) {
            std::string matches;
            for (int i = 0; i < 100; ++i, ++n) {
                matches += wsd::Match(Endpoint(n), "http://10.77.0.30:5357/f" + std::to_string(n));
            }
            out.push_back({flood, wsd::ProbeMatches(id, matches), 20});
        }
        out.push_back({Ip(10, 77, 0, 11),
                       wsd::ProbeMatches(id, wsd::Match(Endpoint(1), "http://10.77.0.11:5357/a")),
                       30});
        return out;
    };
    Discovery().http[flood] = {wsd::ComputerMetadata("FLOOD\\Workgroup:WG")};
    Discovery().http[Ip(10, 77, 0, 11)] = {wsd::ComputerMetadata("ACCOUNTS/Domain:CORP")};
    EXPECT_EQ(Run(), (std::vector<std::string>{"ACCOUNTS", "FLOOD"}));
    EXPECT_EQ(Asked(), (std::vector<std::uint32_t>{Ip(10, 77, 0, 11), flood}));
    EXPECT_EQ(Discovery().posts[0].path, u"/f1000");
}

TEST_F(RunDiscoveryTest, NoMoreComputersThanTheBound) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    times.maxComputers = 40;
    Discovery().answer = [](std::uint32_t, const std::string& sent) {
        std::vector<doubles::Datagram> out;
        if (IsResolve(sent)) return out;
        const std::string id = doubles::MessageIdIn(sent);
        for (int n = 0; n < 60; ++n) {
            const std::uint32_t host = Ip(10, 78, n / 250, 1 + n % 250);
            out.push_back({host,
                           wsd::ProbeMatches(id, wsd::Match(Endpoint(n),
                                                            "http://" + Dotted(host) + "/")),
                           20});
        }
        return out;
    };
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(Discovery().posts.size(), 40u);
}

TEST_F(RunDiscoveryTest, AnEndpointHeardFromTwoAddressesIsAskedOnce) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulated second = Office[0];
    second.address = Ip(10, 77, 0, 12);
    second.afterMs = 40;
    Simulate({Office[0], second});
    EXPECT_EQ(Run(), std::vector<std::string>{"ACCOUNTS"});
    EXPECT_EQ(Asked(), std::vector<std::uint32_t>{Ip(10, 77, 0, 11)});
}

struct AnsweredCase {
    const char* name;
    std::vector<Simulated> network;
    bool metadataFails;
    bool answered;
};

void PrintTo(const AnsweredCase& c, std::ostream* os) { *os << c.name; }

class AnsweredTest : public RunDiscoveryTest,
                     public ::testing::WithParamInterface<AnsweredCase> {};

TEST_P(AnsweredTest, TellsWhetherAnyComputerAnswered) {
    Discovery().interfaces = {Ip(10, 77, 0, 2)};
    Simulate(GetParam().network);
    for (auto& h : Discovery().http) h.second.fails = GetParam().metadataFails;
    EXPECT_EQ(RunDiscovery(times, [] { return false; }, names.Sink()), GetParam().answered);
    doubles::JoinWorkers();
}

INSTANTIATE_TEST_SUITE_P(
    Networks, AnsweredTest,
    ::testing::Values(AnsweredCase{"Nobody", {}, false, false},
                      AnsweredCase{"OnlyAPrinter", {Office[2]}, false, false},
                      AnsweredCase{"AComputer", {Office[1]}, false, true},
                      AnsweredCase{"AComputerThatGivesNoName", {Office[1]}, true, true},
                      AnsweredCase{"AComputerNeverResolved",
                                   {WithResolve([](Simulated& c) { c.resolveAfterMs = -1; })},
                                   false, true}),
    CaseName<AnsweredCase>);

// Through the window: the computer list of a workgroup.
class WorkgroupTest : public FormTest {
protected:
    WorkgroupTest() {
        Discovery().interfaces = {Ip(10, 77, 0, 2)};
        Simulate(Office);
    }
    ~WorkgroupTest() override {
        if (form) form->window.RequestUnload();
        doubles::ResetDiscovery();
        doubles::DropPosted();
    }

    // Lets the discovery run to its end and the window take what it posted.
    void Settle() {
        doubles::ReleaseWorkers();
        doubles::JoinWorkers();
        doubles::RunPosted();
    }

    std::vector<std::u16string> Items() {
        std::vector<std::u16string> items;
        for (int i = 0; i < form->List1.Count(); ++i) items.push_back(form->List1.Item(i));
        return items;
    }
};

TEST_F(WorkgroupTest, AnEmptyNeighbourhoodIsFilledWhileTheWindowAnswers) {
    Discovery().holdWorkers = true;
    Start();
    // Load has returned and the window is shown while the discovery still runs.
    EXPECT_TRUE(Window().visible);
    EXPECT_EQ(Discovery().workers, 1);
    EXPECT_EQ(form->List1.Count(), 0);
    Settle();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION", u"БУХГАЛТЕРИЯ"}));
    ASSERT_TRUE(form->network.NetResources);
    ASSERT_EQ(form->network.NetResources->size(), 3u);
    for (const NetResourceEntry& row : *form->network.NetResources) {
        EXPECT_EQ(row.RemoteName.substr(0, 2), u"\\\\");
        EXPECT_EQ(row.DisplayType, 2u);
    }
}

TEST_F(WorkgroupTest, NamesJoinSortedAndKeepTheTicksOfTheOthers) {
    Start();
    doubles::JoinWorkers();
    ASSERT_EQ(doubles::PostedTasks(), 4);   // three names, then the end of the discovery
    // One name at a time, as they come; the user ticks the first meanwhile.
    doubles::RunPosted(1);
    ASSERT_EQ(form->List1.Count(), 1);
    const std::u16string first = form->List1.Item(0);
    form->List1.impl().ClickItem(0);
    doubles::RunPosted();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION", u"БУХГАЛТЕРИЯ"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form->List1.Checked(i), Items()[i] == first);
}

TEST_F(WorkgroupTest, ABrowseListWithComputersMeansNoProbe) {
    doubles::Network().resources = {doubles::Computer("\\\\ALPHA")};
    Start();
    Settle();
    EXPECT_EQ(Discovery().workers, 0);
    EXPECT_TRUE(Discovery().sent.empty());
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
}

TEST_F(WorkgroupTest, ABrowseListOfNamelessRowsStillProbes) {
    doubles::Network().resources = {doubles::Computer("\\\\"), doubles::Computer("")};
    Start();
    Settle();
    EXPECT_EQ(Discovery().workers > 0, true);
    EXPECT_EQ(form->List1.Count(), 3);
}

struct SettingCase {
    const char* name;
    std::optional<doubles::RegistryValue> value;
    bool probes;
};

void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

class DiscoverySettingTest : public WorkgroupTest,
                             public ::testing::WithParamInterface<SettingCase> {};

TEST_P(DiscoverySettingTest, OnlyADwordZeroTurnsItOff) {
    auto& key = doubles::Registry().keys["Software\\pellwyn\\Discovery"];
    if (GetParam().value) key["WSDiscovery"] = *GetParam().value;
    Start();
    Settle();
    EXPECT_EQ(!Discovery().sent.empty(), GetParam().probes);
    EXPECT_EQ(form->List1.Count(), GetParam().probes ? 3 : 0);
    EXPECT_EQ(doubles::Registry().open, 0);
}

const SettingCase SettingCases[] = {
    {"Zero", doubles::RegistryValue{4, {0, 0, 0, 0}}, false},
    {"One", doubles::RegistryValue{4, {1, 0, 0, 0}}, true},
    {"Missing", std::nullopt, true},
    {"ZeroAsText", doubles::RegistryValue{1, {'0', 0}}, true},
    {"ZeroAsBinary", doubles::RegistryValue{3, {0, 0, 0, 0}}, true},
};

INSTANTIATE_TEST_SUITE_P(Values, DiscoverySettingTest, ::testing::ValuesIn(SettingCases),
                         CaseName<SettingCase>);

struct DiscoveryPolicyCase {
    const char* name;
    std::optional<doubles::RegistryValue> own, policy;
    bool probes;
};

void PrintTo(const DiscoveryPolicyCase& c, std::ostream* os) { *os << c.name; }

class DiscoveryPolicyTest : public WorkgroupTest,
                            public ::testing::WithParamInterface<DiscoveryPolicyCase> {};

TEST_P(DiscoveryPolicyTest, ThePolicyWinsOverTheUsersOwn) {
    auto& registry = doubles::Registry();
    if (GetParam().own) registry.keys["Software\\pellwyn\\Discovery"]["WSDiscovery"] = *GetParam().own;
    if (GetParam().policy) {
        registry.keys["HKLM\\Software\\Policies\\pellwyn\\Discovery"]["WSDiscovery"] =
            *GetParam().policy;
    }
    Start();
    Settle();
    EXPECT_EQ(!Discovery().sent.empty(), GetParam().probes);
    EXPECT_EQ(form->List1.Count(), GetParam().probes ? 3 : 0);
    EXPECT_EQ(registry.open, 0);
}

const doubles::RegistryValue Zero{4, {0, 0, 0, 0}};
const doubles::RegistryValue One{4, {1, 0, 0, 0}};

const DiscoveryPolicyCase DiscoveryPolicyCases[] = {
    {"PolicyOffOverOwnOn", One, Zero, false},
    {"PolicyOnOverOwnOff", Zero, One, true},
    {"PolicyOffAlone", std::nullopt, Zero, false},
    {"NoPolicyLeavesOwnOff", Zero, std::nullopt, false},
    // Present under the policy, a value decides whatever its type; one that
    // cannot be read as a number forbids probes.
    {"PolicyOffAsText", One, doubles::RegistryValue{1, {'0', 0, 0, 0}}, false},
    {"PolicyOnAsText", Zero, doubles::RegistryValue{1, {'1', 0, 0, 0}}, true},
    {"PolicyOffAsExpandableText", One, doubles::RegistryValue{2, {'0', 0}}, false},
    {"PolicyOffAsQword", One, doubles::RegistryValue{11, {0, 0, 0, 0, 0, 0, 0, 0}}, false},
    {"PolicyOnAsQword", Zero, doubles::RegistryValue{11, {1, 0, 0, 0, 0, 0, 0, 0}}, true},
    {"PolicyTextNotANumber", One, doubles::RegistryValue{1, {'y', 0, 'e', 0, 's', 0}}, false},
    {"PolicyBinary", One, doubles::RegistryValue{3, {1}}, false},
    {"PolicyDwordCut", One, doubles::RegistryValue{4, {1, 0}}, false},
    {"PolicyQwordPastADword", One, doubles::RegistryValue{11, {1, 0, 0, 0, 1, 0, 0, 0}}, false},
};

INSTANTIATE_TEST_SUITE_P(Values, DiscoveryPolicyTest, ::testing::ValuesIn(DiscoveryPolicyCases),
                         CaseName<DiscoveryPolicyCase>);

TEST_F(WorkgroupTest, ReadingTheSettingCreatesNoKey) {
    Start();
    Settle();
    EXPECT_EQ(doubles::Registry().keys.count("Software\\pellwyn\\Discovery"), 0u);
    EXPECT_EQ(form->List1.Count(), 3);
}

TEST_F(WorkgroupTest, RefreshDuringADiscoveryStartsItAfresh) {
    Discovery().holdWorkers = true;
    Start();
    form->Command1.impl().Press(CmdRefresh);
    EXPECT_EQ(Discovery().workers, 2);
    Settle();
    // The first discovery was told to stop and its names are dropped.
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION", u"БУХГАЛТЕРИЯ"}));
    EXPECT_EQ(Discovery().sent.size(), 2u);  // only the second probed, twice
}

TEST_F(WorkgroupTest, ARefreshWhoseEnumerationFailsAtOnceProbesAgain) {
    Start();
    Settle();
    ASSERT_EQ(form->List1.Count(), 3);
    // The enumeration keeps the table it had; the discovered rows are not the
    // browse list's, so the refresh probes again and lists each name once.
    doubles::Network().openResult = 1222;
    form->Command1.impl().Press(CmdRefresh);
    EXPECT_EQ(form->List1.Count(), 0);
    EXPECT_FALSE(form->network.NetResources);
    Settle();
    EXPECT_EQ(Discovery().workers > 1, true);
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION", u"БУХГАЛТЕРИЯ"}));
    EXPECT_EQ(form->network.NetResources->size(), 3u);
}

TEST_F(WorkgroupTest, DiscoveredRowsFollowTheBrowseListsKeptTable) {
    doubles::Network().resources = {doubles::Computer("\\")};
    Start();
    Settle();
    ASSERT_EQ(form->network.NetResources->size(), 4u);
    doubles::Network().openResult = 1222;
    form->Command1.impl().Press(CmdRefresh);
    ASSERT_EQ(form->network.NetResources->size(), 1u);
    Settle();
    EXPECT_EQ(form->network.NetResources->size(), 4u);
    EXPECT_EQ(form->List1.Count(), 3);
}

TEST_F(WorkgroupTest, ARefreshThatFindsABrowseListDropsTheDiscoveredNames) {
    Start();
    doubles::JoinWorkers();
    doubles::Network().resources = {doubles::Computer("\\\\ALPHA")};
    form->Command1.impl().Press(CmdRefresh);
    Settle();
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"ALPHA"});
}

TEST_F(WorkgroupTest, TheListSaysItIsSearchingUntilAComputerIsListed) {
    Discovery().holdWorkers = true;
    Start();
    EXPECT_EQ(form->List1.impl().ShownText(), u"Идёт поиск…");
    doubles::ReleaseWorkers();
    doubles::JoinWorkers();
    doubles::RunPosted(1);
    ASSERT_EQ(form->List1.Count(), 1);
    EXPECT_EQ(form->List1.impl().ShownText(), u"");
    doubles::RunPosted();
    EXPECT_EQ(form->List1.impl().ShownText(), u"");
    // A refresh empties the list: it searches again.
    Discovery().holdWorkers = true;
    form->Command1.impl().Press(CmdRefresh);
    EXPECT_EQ(form->List1.Count(), 0);
    EXPECT_EQ(form->List1.impl().ShownText(), u"Идёт поиск…");
}

struct QuietCase {
    const char* name;
    void (*arrange)();
    const char16_t* reason;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietTest : public WorkgroupTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTest, AnEmptyListSaysWhy) {
    GetParam().arrange();
    Start();
    doubles::Settle();
    EXPECT_EQ(form->List1.Count(), 0);
    EXPECT_EQ(doubles::Utf8(form->List1.impl().ShownText()),
              doubles::Utf8(std::u16string(u"Нет компьютеров\r\n") + GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Networks, QuietTest,
    ::testing::Values(
        QuietCase{"Silent", [] { Simulate({}); }, u"в сети нет ответа"},
        QuietCase{"OnlyAPrinter", [] { Simulate({Office[2]}); }, u"в сети нет ответа"},
        QuietCase{"NoInterface", [] { Discovery().interfaces.clear(); }, u"в сети нет ответа"},
        QuietCase{"NoNameGiven",
                  [] {
                      Simulate({Office[1]});
                      Discovery().http[Office[1].address].fails = true;
                  },
                  u"имена не получены"},
        QuietCase{"TurnedOff",
                  [] {
                      doubles::Registry().keys["Software\\pellwyn\\Discovery"]["WSDiscovery"] = {
                          4, {0, 0, 0, 0}};
                  },
                  u"поиск выключен"}),
    CaseName<QuietCase>);

TEST_F(WorkgroupTest, AComputerNamedTwiceIsListedOnce) {
    Simulated twin = Office[0];
    twin.address = Ip(10, 77, 0, 31);
    twin.endpoint = Endpoint(31);
    Simulate({Office[0], twin, Office[1]});
    Start();
    doubles::Settle();
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"ACCOUNTS", u"RECEPTION"}));
    EXPECT_EQ(Discovery().posts.size(), 3u);
}

TEST_F(WorkgroupTest, NamesThatArriveAfterUnloadAreDropped) {
    Start();
    doubles::JoinWorkers();
    form->window.RequestUnload();
    doubles::RunPosted();
    EXPECT_EQ(form->List1.Count(), 0);
}

}  // namespace

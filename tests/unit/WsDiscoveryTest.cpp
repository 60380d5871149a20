// The WS-Discovery messages: the probe we send, the matches and metadata we
// accept, against real-shaped and hostile answers.
#include <gtest/gtest.h>

#include "Doubles.h"
#include "Fixture.h"
#include "WsdMessages.h"
#include "network/DiscoveryMessages.h"
#include "platform/Xml.h"

namespace {

const std::u16string Id = u"urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5";
const std::string IdText = "urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-a0b1c2d3e4f5";
constexpr std::uint32_t Sender = (10u << 24) | (77u << 16) | 11u;  // 10.77.0.11
const std::string Ep1 = "urn:uuid:11111111-2222-4333-8444-555555555555";
const std::string Ep2 = "urn:uuid:66666666-7777-4888-8999-000000000000";
const std::string Here = "http://10.77.0.11:5357/11111111-2222-4333-8444-555555555555/";

std::u16string U16(const std::string& s) {
    std::u16string out;
    for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

// A match as the reader gives it; port 0 when no XAddr names the sender.
struct Found {
    std::string endpoint;
    bool computer;
    std::uint16_t port;
    std::string path;
    bool listsAddresses = true;
};

constexpr auto Probe = DiscoveryAnswer::ProbeMatches;
constexpr auto Resolve = DiscoveryAnswer::ResolveMatches;
constexpr auto Nothing = DiscoveryAnswer::None;

struct MatchCase {
    const char* name;
    std::string datagram;
    DiscoveryAnswer::Kind kind;
    std::vector<Found> found;
    std::string relatesTo = IdText;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Pad(std::string message, std::size_t size) {
    const std::size_t at = message.find("<soap:Body>");
    message.insert(at, std::string(size - message.size(), ' '));
    return message;
}

std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<wsd:X>";
        close += "</wsd:X>";
    }
    return wsd::ProbeMatches(IdText, open + wsd::Match(Ep1, Here) + close);
}

const std::string PrinterTypes =
    "wsdp:Device print:PrintDeviceType\" "
    "xmlns:print=\"http://schemas.microsoft.com/windows/2006/08/wdp/print";

const Found Computer1{Ep1, true, 5357, "/11111111-2222-4333-8444-555555555555/"};
// A computer whose XAddrs name no address of its sender's.
const Found Elsewhere{Ep1, true, 0, ""};

const MatchCase MatchCases[] = {
    {"WindowsComputer", wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here)), Probe, {Computer1}},
    {"ForeignRelatesTo",
     wsd::ProbeMatches("urn:uuid:00000000-0000-4000-8000-000000000000", wsd::Match(Ep1, Here)),
     Probe, {Computer1}, "urn:uuid:00000000-0000-4000-8000-000000000000"},
    {"RelatesToWithSpaces", wsd::ProbeMatches("\n  " + IdText + " ", wsd::Match(Ep1, Here)),
     Probe, {Computer1}},
    {"HelloInsteadOfMatches",
     wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here),
                       "http://schemas.xmlsoap.org/ws/2005/04/discovery/Hello"),
     Nothing, {}},
    {"Printer",
     wsd::ProbeMatches(IdText, "<wsd:ProbeMatch xmlns:print=\"http://schemas.microsoft.com/windows/"
                               "2006/08/wdp/print\"><wsa:EndpointReference><wsa:Address>" + Ep1 +
                               "</wsa:Address></wsa:EndpointReference><wsd:Types>wsdp:Device "
                               "print:PrintDeviceType</wsd:Types><wsd:XAddrs>" + Here +
                               "</wsd:XAddrs></wsd:ProbeMatch>"),
     Probe, {{Ep1, false, 5357, "/11111111-2222-4333-8444-555555555555/"}}},
    {"DeviceOnly", wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here, "wsdp:Device")), Probe,
     {{Ep1, false, 5357, "/11111111-2222-4333-8444-555555555555/"}}},
    {"SeveralMatchesOneAPrinter",
     wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here) +
                                   wsd::Match("urn:uuid:printer", Here, "wsdp:Device") +
                                   wsd::Match(Ep2, "http://10.77.0.11:5357/second")),
     Probe,
     {Computer1,
      {"urn:uuid:printer", false, 5357, "/11111111-2222-4333-8444-555555555555/"},
      {Ep2, true, 5357, "/second"}}},
    {"OtherPrefixes",
     "<s12:Envelope xmlns:s12=\"http://www.w3.org/2003/05/soap-envelope\" "
     "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><s12:Header><a:Action>"
     "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action><a:RelatesTo>" +
         IdText +
         "</a:RelatesTo></s12:Header><s12:Body><ProbeMatches xmlns=\"http://schemas.xmlsoap.org/"
         "ws/2005/04/discovery\"><ProbeMatch><a:EndpointReference><a:Address>" +
         Ep1 +
         "</a:Address></a:EndpointReference><Types xmlns:c=\"http://schemas.microsoft.com/windows/"
         "pub/2005/07\" xmlns:dp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">dp:Device "
         "c:Computer</Types><XAddrs>http://10.77.0.11/</XAddrs></ProbeMatch></ProbeMatches>"
         "</s12:Body></s12:Envelope>",
     Probe, {{Ep1, true, 80, "/"}}},
    {"DefaultNamespaceComputer",
     wsd::ProbeMatches(IdText, "<wsd:ProbeMatch><wsa:EndpointReference><wsa:Address>" + Ep1 +
                                   "</wsa:Address></wsa:EndpointReference><wsd:Types xmlns=\""
                                   "http://schemas.microsoft.com/windows/pub/2005/07\">Computer"
                                   "</wsd:Types><wsd:XAddrs>" + Here + "</wsd:XAddrs>"
                                   "</wsd:ProbeMatch>"),
     Probe, {Computer1}},
    {"PubPrefixRebound",
     wsd::ProbeMatches(IdText, "<wsd:ProbeMatch xmlns:pub=\"urn:other\"><wsa:EndpointReference>"
                               "<wsa:Address>" + Ep1 + "</wsa:Address></wsa:EndpointReference>"
                               "<wsd:Types>wsdp:Device pub:Computer</wsd:Types><wsd:XAddrs>" +
                               Here + "</wsd:XAddrs></wsd:ProbeMatch>"),
     Probe, {{Ep1, false, 5357, "/11111111-2222-4333-8444-555555555555/"}}},
    {"PrefixOutOfScope",
     "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
     "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
     "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><soap:Header>"
     "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
     "<wsa:RelatesTo xmlns:pub=\"http://schemas.microsoft.com/windows/pub/2005/07\">" + IdText +
         "</wsa:RelatesTo></soap:Header><soap:Body><wsd:ProbeMatches>" + wsd::Match(Ep1, Here) +
         "</wsd:ProbeMatches></soap:Body></soap:Envelope>",
     Probe, {{Ep1, false, 5357, "/11111111-2222-4333-8444-555555555555/"}}},
    // wsdd's: the XAddrs come only with a resolve.
    {"MissingXAddrs", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "")), Probe,
     {{Ep1, true, 0, "", false}}},
    {"BlankXAddrs", wsd::ProbeMatches(IdText, wsd::Match(Ep1, " \n ")), Probe,
     {{Ep1, true, 0, "", false}}},
    {"MissingEndpoint",
     wsd::ProbeMatches(IdText, "<wsd:ProbeMatch><wsd:Types>pub:Computer</wsd:Types><wsd:XAddrs>" +
                                   Here + "</wsd:XAddrs></wsd:ProbeMatch>"),
     Probe, {}},
    {"XAddrOfAnotherHost",
     wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://10.77.0.12:5357/x")), Probe, {Elsewhere}},
    {"XAddrOutside", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://192.0.2.1:5357/x")), Probe,
     {Elsewhere}},
    {"SecondXAddrIsTheSender",
     wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://10.77.0.99:5357/x http://10.77.0.11:8080/y")),
     Probe, {{Ep1, true, 8080, "/y"}}},
    {"XAddrByName", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://pc.example/x")), Probe,
     {Elsewhere}},
    {"XAddrHttps", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "https://10.77.0.11:5358/x")), Probe,
     {Elsewhere}},
    {"XAddrUserInfo",
     wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://10.77.0.11@10.77.0.99/x")), Probe,
     {Elsewhere}},
    {"XAddrLongerHost", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://10.77.0.11.9/x")),
     Probe, {Elsewhere}},
    {"XAddrBadPort", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://10.77.0.11:99999/x")),
     Probe, {Elsewhere}},
    {"XAddrIPv6", wsd::ProbeMatches(IdText, wsd::Match(Ep1, "http://[fe80::1]:5357/x")), Probe,
     {Elsewhere}},
    {"Entities",
     wsd::ProbeMatches(IdText, wsd::Match("urn:uuid:&#x61;b&amp;c",
                                          "http://10.77.0.11:5357/a&amp;b")),
     Probe, {{"urn:uuid:ab&c", true, 5357, "/a&b"}}},
    {"Dtd",
     "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY x \"" + IdText + "\">]>" +
         wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here)).substr(38),
     Nothing, {}},
    {"UndeclaredEntity", wsd::ProbeMatches("&x;", wsd::Match(Ep1, Here)), Nothing, {}},
    {"DeepNesting", Nested(5000), Nothing, {}},
    {"LargestAccepted", Pad(wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here)), 32767), Probe,
     {Computer1}},
    {"OneByteTooLarge", Pad(wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here)), 32768), Nothing, {}},
    {"Truncated", wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here)).substr(0, 900), Nothing, {}},
    {"NotXml", "\x01\x02 junk <<<", Nothing, {}},
    {"Empty", "", Nothing, {}},
    {"TwoRelatesTo",
     wsd::ProbeMatches(IdText + "</wsa:RelatesTo><wsa:RelatesTo>urn:uuid:other",
                       wsd::Match(Ep1, Here)),
     Nothing, {}},
    {"Soap11Envelope",
     [] {
         std::string m = wsd::ProbeMatches(IdText, wsd::Match(Ep1, Here));
         const std::string soap12 = "http://www.w3.org/2003/05/soap-envelope";
         m.replace(m.find(soap12), soap12.size(), "http://schemas.xmlsoap.org/soap/envelope/");
         return m;
     }(),
     Nothing, {}},
    // The answers to a resolve, as wsdd writes them.
    {"ResolveMatches", wsd::ResolveMatches(IdText, wsd::ResolveMatch(Ep1, Here)), Resolve,
     {Computer1}},
    {"ResolveMatchWithoutTypes", wsd::ResolveMatches(IdText, wsd::ResolveMatch(Ep1, Here, "")),
     Resolve, {{Ep1, false, 5357, "/11111111-2222-4333-8444-555555555555/"}}},
    {"ResolveMatchNamingAnotherHost",
     wsd::ResolveMatches(IdText, wsd::ResolveMatch(Ep1, "http://10.77.0.12:5357/x")), Resolve,
     {Elsewhere}},
    {"ResolveMatchWithoutXAddrs", wsd::ResolveMatches(IdText, wsd::ResolveMatch(Ep1, "")),
     Resolve, {{Ep1, true, 0, "", false}}},
    {"ResolveMatchInProbeMatches", wsd::ProbeMatches(IdText, wsd::ResolveMatch(Ep1, Here)),
     Nothing, {}},
    {"ProbeMatchInResolveMatches", wsd::ResolveMatches(IdText, wsd::Match(Ep1, Here)), Nothing,
     {}},
    {"ResolveMatchesUnderTheProbeAction",
     wsd::ProbeMatches(IdText, wsd::ResolveMatch(Ep1, Here),
                       "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches",
                       "ResolveMatches"),
     Nothing, {}},
};

class DiscoveryAnswerTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DiscoveryAnswerTest, ReadsWhatTheSenderSaysOfItsEndpoints) {
    const MatchCase& c = GetParam();
    const auto bytes = wsd::Bytes(c.datagram);
    const DiscoveryAnswer answer = ReadDiscoveryAnswer(bytes.data(), bytes.size(), Sender);
    ASSERT_EQ(answer.kind, c.kind);
    if (c.kind != Nothing) EXPECT_EQ(answer.relatesTo, U16(c.relatesTo));
    ASSERT_EQ(answer.matches.size(), c.found.size());
    for (std::size_t i = 0; i < answer.matches.size(); ++i) {
        const EndpointMatch& m = answer.matches[i];
        const Found& f = c.found[i];
        EXPECT_EQ(m.endpoint, U16(f.endpoint));
        EXPECT_EQ(m.computer, f.computer);
        EXPECT_EQ(m.listsAddresses, f.listsAddresses);
        EXPECT_EQ(m.address, f.port == 0 ? 0 : Sender);
        if (f.port == 0) continue;
        EXPECT_EQ(m.port, f.port);
        EXPECT_EQ(m.path, U16(f.path));
    }
}

INSTANTIATE_TEST_SUITE_P(Datagrams, DiscoveryAnswerTest, ::testing::ValuesIn(MatchCases),
                         CaseName<MatchCase>);

struct NameCase {
    const char* name;
    std::string answer;
    std::u16string computer;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Big(std::size_t size) {
    std::string m = wsd::ComputerMetadata("PC\\NotJoined");
    m.insert(m.find("<soap:Body>"), std::string(size - m.size(), ' '));
    return m;
}

const NameCase NameCases[] = {
    {"Domain", wsd::ComputerMetadata("ACCOUNTS/Domain:CORP.EXAMPLE"), u"ACCOUNTS"},
    {"Workgroup", wsd::ComputerMetadata("RECEPTION\\Workgroup:WORKGROUP"), u"RECEPTION"},
    {"NotJoined", wsd::ComputerMetadata("LAPTOP-7\\NotJoined"), u"LAPTOP-7"},
    {"Cyrillic", wsd::ComputerMetadata("БУХГАЛТЕРИЯ\\Workgroup:ОФИС"), u"БУХГАЛТЕРИЯ"},
    {"PlainName", wsd::ComputerMetadata("SERVER"), u"SERVER"},
    {"ControlCharacters", wsd::ComputerMetadata("\n  PC&#x9;1&#x85;2\r\n/Domain:D"), u"PC12"},
    {"EmptyName", wsd::ComputerMetadata("/Domain:D"), u""},
    {"OnlyControls", wsd::ComputerMetadata("&#x9;&#xA;\\Workgroup:WG"), u""},
    {"NoRelationship",
     wsd::Metadata(wsd::Section("ThisDevice",
                                "<wsdp:ThisDevice><wsdp:FriendlyName>PC"
                                "</wsdp:FriendlyName></wsdp:ThisDevice>")),
     u""},
    {"WrongDialect", wsd::Metadata(wsd::Section("ThisModel", wsd::Host("PC\\NotJoined"))), u""},
    {"HostedNotHost",
     [] {
         std::string host = wsd::Host("PC\\NotJoined");
         host.replace(host.find("devprof/host"), 12, "devprof/hosted");
         return wsd::Metadata(wsd::Section("Relationship", host));
     }(),
     u""},
    {"ComputerOtherNamespace",
     [] {
         std::string m = wsd::ComputerMetadata("PC\\NotJoined");
         m.replace(m.find("<pub:Computer>"), 14, "<wsdp:Computer>");
         m.replace(m.find("</pub:Computer>"), 15, "</wsdp:Computer>");
         return m;
     }(),
     u""},
    {"ComputerOutsideHost",
     wsd::Metadata(wsd::Section("Relationship",
                                "<wsdp:Relationship Type=\"http://schemas.xmlsoap.org/ws/2006/02/"
                                "devprof/host\"><pub:Computer>PC\\NotJoined</pub:Computer>"
                                "</wsdp:Relationship>")),
     u""},
    {"OtherPrefixes",
     "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><m:Metadata "
     "xmlns:m=\"http://schemas.xmlsoap.org/ws/2004/09/mex\"><m:MetadataSection Dialect=\"http://"
     "schemas.xmlsoap.org/ws/2006/02/devprof/Relationship\"><Relationship xmlns=\"http://"
     "schemas.xmlsoap.org/ws/2006/02/devprof\" Type=\"http://schemas.xmlsoap.org/ws/2006/02/"
     "devprof/host\"><Host><c:Computer xmlns:c=\"http://schemas.microsoft.com/windows/pub/2005/"
     "07\">MIR\\Workgroup:WG</c:Computer></Host></Relationship></m:MetadataSection></m:Metadata>"
     "</e:Body></e:Envelope>",
     u"MIR"},
    {"Dtd",
     "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY n \"EVIL\">]>" +
         wsd::ComputerMetadata("&n;").substr(38),
     u""},
    {"Entities", wsd::ComputerMetadata("R&amp;D&#x2D;&#1046;\\NotJoined"), u"R&D-Ж"},
    {"LongName", wsd::ComputerMetadata(std::string(300, 'N') + "\\NotJoined"), u""},
    {"LargestAccepted", Big(256 * 1024), u"PC"},
    {"OneByteTooLarge", Big(256 * 1024 + 1), u""},
    {"Truncated", wsd::ComputerMetadata("PC\\NotJoined").substr(0, 1500), u""},
    {"NotXml", "HTTP/1.1 200 OK", u""},
};

class MetadataNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MetadataNameTest, ReadsTheHostsComputerName) {
    const auto bytes = wsd::Bytes(GetParam().answer);
    EXPECT_EQ(doubles::Utf8(ReadMetadataName(bytes.data(), bytes.size())),
              doubles::Utf8(GetParam().computer));
}

INSTANTIATE_TEST_SUITE_P(Answers, MetadataNameTest, ::testing::ValuesIn(NameCases),
                         CaseName<NameCase>);

// The text of the first element named local, as the reader sees it.
std::u16string TextOf(const std::string& message, const std::u16string& local,
                      std::u16string* ns = nullptr) {
    std::u16string text = u"\xFFFF";
    int state = 0;  // 0 before the element, 1 just after its start, 2 done
    auto sink = [&](const platform::XmlEvent& e) {
        if (e.kind == platform::XmlEvent::Attribute || state == 2) return;
        if (state == 1) {
            text = e.kind == platform::XmlEvent::Text ? std::u16string(e.value) : u"";
            state = 2;
        } else if (e.kind == platform::XmlEvent::Start && e.localName == local) {
            if (ns) *ns = std::u16string(e.namespaceUri);
            state = 1;
        }
    };
    const auto bytes = wsd::Bytes(message);
    EXPECT_TRUE(platform::ReadXml(bytes.data(), bytes.size(), {}, sink));
    return text;
}

TEST(WsDiscoveryMessages, TheProbeAsksForDevicesUnderOurMessageId) {
    const std::string probe = ProbeMessage(Id);
    std::u16string ns;
    EXPECT_EQ(TextOf(probe, u"Action", &ns),
              u"http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
    EXPECT_EQ(ns, u"http://schemas.xmlsoap.org/ws/2004/08/addressing");
    EXPECT_EQ(TextOf(probe, u"To"), u"urn:schemas-xmlsoap-org:ws:2005:04:discovery");
    EXPECT_EQ(TextOf(probe, u"MessageID"), Id);
    EXPECT_EQ(TextOf(probe, u"Types"), u"wsdp:Device");
    EXPECT_NE(probe.find("xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\""),
              std::string::npos);
    EXPECT_EQ(probe.find("Scopes"), std::string::npos);
}

TEST(WsDiscoveryMessages, TheResolveAsksTheGroupForTheEndpointEvenAHostileOne) {
    const std::u16string endpoint = u"urn:uuid:a</wsa:Address><x>&\"";
    const std::string resolve = ResolveMessage(endpoint, Id);
    std::u16string ns;
    EXPECT_EQ(TextOf(resolve, u"Action", &ns),
              u"http://schemas.xmlsoap.org/ws/2005/04/discovery/Resolve");
    EXPECT_EQ(ns, u"http://schemas.xmlsoap.org/ws/2004/08/addressing");
    EXPECT_EQ(TextOf(resolve, u"To"), u"urn:schemas-xmlsoap-org:ws:2005:04:discovery");
    EXPECT_EQ(TextOf(resolve, u"MessageID"), Id);
    EXPECT_EQ(TextOf(resolve, u"Address", &ns), endpoint);
    EXPECT_EQ(ns, u"http://schemas.xmlsoap.org/ws/2004/08/addressing");
    EXPECT_EQ(TextOf(resolve, u"x"), u"\xFFFF");
    EXPECT_NE(resolve.find("<wsd:Resolve><wsa:EndpointReference><wsa:Address>"), std::string::npos);
}

TEST(WsDiscoveryMessages, TheGetNamesTheEndpointEvenAHostileOne) {
    const std::u16string endpoint = u"urn:uuid:a</wsa:To><x>&\"";
    const std::string get = MetadataRequest(endpoint, Id);
    EXPECT_EQ(TextOf(get, u"To"), endpoint);
    EXPECT_EQ(TextOf(get, u"Action"), u"http://schemas.xmlsoap.org/ws/2004/09/transfer/Get");
    EXPECT_EQ(TextOf(get, u"MessageID"), Id);
    EXPECT_EQ(TextOf(get, u"Address"),
              u"http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous");
    EXPECT_EQ(TextOf(get, u"x"), u"\xFFFF");
}

TEST(WsDiscoveryMessages, MessageIdsAreVersion4Uuids) {
    std::uint8_t ones[16];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    EXPECT_EQ(MessageIdFrom(ones), u"urn:uuid:ffffffff-ffff-4fff-bfff-ffffffffffff");
    std::uint8_t zeros[16] = {};
    EXPECT_EQ(MessageIdFrom(zeros), u"urn:uuid:00000000-0000-4000-8000-000000000000");
}

}  // namespace

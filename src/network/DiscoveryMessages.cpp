// Writing WS-Discovery's SOAP messages and reading the answers to them.
#include "network/DiscoveryMessages.h"

#include <cstring>
#include <string_view>

#include "platform/Xml.h"

namespace {

using View = std::u16string_view;
using platform::XmlEvent;

// The names are ASCII; the reader's UTF-16 is compared with them as it is.
constexpr char SoapNs[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char AddressingNs[] = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr char DiscoveryNs[] = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr char DevprofNs[] = "http://schemas.xmlsoap.org/ws/2006/02/devprof";
constexpr char MexNs[] = "http://schemas.xmlsoap.org/ws/2004/09/mex";
constexpr char PubNs[] = "http://schemas.microsoft.com/windows/pub/2005/07";

constexpr platform::XmlLimits Limits{24, 4096};
constexpr std::size_t MaxEndpoint = 512;
constexpr std::size_t MaxName = 255;

// Whether text is exactly the ASCII string ascii.
bool Is(View text, const char* ascii) {
    for (char16_t c : text) {
        if (*ascii == 0 || c != static_cast<unsigned char>(*ascii)) return false;
        ++ascii;
    }
    return *ascii == 0;
}

// Whether text is the URI ns/name.
bool Is(View text, const char* ns, const char* name) {
    const std::size_t n = std::strlen(ns);
    return text.size() > n && Is(text.substr(0, n), ns) && text[n] == u'/' &&
           Is(text.substr(n + 1), name);
}
// Appends text in UTF-8 with <, >, & and " as entities.
void AppendEscaped(std::string& out, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        const char* entity = c == '<'   ? "&lt;"
                             : c == '>' ? "&gt;"
                             : c == '&' ? "&amp;"
                             : c == '"' ? "&quot;"
                                        : nullptr;
        if (entity != nullptr) {
            out += entity;
            continue;
        }
        // A lead byte, then six bits in each of the continuation bytes.
        const int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        char bytes[4];
        bytes[0] = static_cast<char>(more == 0 ? c : (0xFFu << (7 - more)) | (c >> (6 * more)));
        for (int k = 1; k <= more; ++k)
            bytes[k] = static_cast<char>(0x80 | ((c >> (6 * (more - k))) & 0x3F));
        out.append(bytes, more + 1);
    }
}

void Append(std::string& out, std::initializer_list<const char*> parts) {
    for (const char* part : parts) out += part;
}

// A message up to the closing quote of the addressing namespace's declaration.
std::string EnvelopeStart() {
    std::string out;
    Append(out, {"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"", SoapNs,
                 "\" xmlns:wsa=\"", AddressingNs, "\""});
    return out;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

View Trimmed(View s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The next token of s at or after at, moving at past it; false at the end.
bool NextToken(View s, std::size_t& at, View& token) {
    while (at < s.size() && IsSpace(s[at])) ++at;
    const std::size_t start = at;
    while (at < s.size() && !IsSpace(s[at])) ++at;
    token = s.substr(start, at - start);
    return at > start;
}

// The elements the readers look for; Other is any element else.
enum Element : std::uint8_t {
    InEnvelope, InHeader, InBody, InAction, InRelatesTo, InMatches, InMatch,
    InEndpointReference, InAddress, InTypes, InXAddrs, InMetadata, InMetadataSection,
    InRelationship, InHost, InComputer, Other
};

struct Name {
    const char *ns, *local;
};

constexpr Name Names[Other] = {
    {SoapNs, "Envelope"},
    {SoapNs, "Header"},
    {SoapNs, "Body"},
    {AddressingNs, "Action"},
    {AddressingNs, "RelatesTo"},
    {DiscoveryNs, "ProbeMatches"},  // or ResolveMatches, shaped the same
    {DiscoveryNs, "ProbeMatch"},    // or ResolveMatch
    {AddressingNs, "EndpointReference"},
    {AddressingNs, "Address"},
    {DiscoveryNs, "Types"},
    {DiscoveryNs, "XAddrs"},
    {MexNs, "Metadata"},
    {MexNs, "MetadataSection"},
    {DevprofNs, "Relationship"},
    {DevprofNs, "Host"},
    {PubNs, "Computer"},
};

Element ElementOf(const XmlEvent& e) {
    for (std::uint8_t i = 0; i < Other; ++i) {
        if (Is(e.namespaceUri, Names[i].ns) && Is(e.localName, Names[i].local))
            return static_cast<Element>(i);
    }
    if (Is(e.namespaceUri, DiscoveryNs)) {
        if (Is(e.localName, "ResolveMatches")) return InMatches;
        if (Is(e.localName, "ResolveMatch")) return InMatch;
    }
    return Other;
}

// Where an element is: the elements from the root down to it, four bits each
// below a leading 1. 0 is anywhere else: inside an Other element or deeper
// than seven levels, where no reader looks.
using Place = std::uint32_t;
constexpr Place Root = 1;

constexpr Place Inside(Place parent, Element e) {
    return parent == 0 || (parent >> 28) != 0 || e == Other ? 0 : (parent << 4) | e;
}

constexpr Place PlaceOf(std::initializer_list<Element> path) {
    Place place = Root;
    for (Element e : path) place = Inside(place, e);
    return place;
}

constexpr Place ActionPlace = PlaceOf({InEnvelope, InHeader, InAction});
constexpr Place RelatesToPlace = PlaceOf({InEnvelope, InHeader, InRelatesTo});
constexpr Place MatchesPlace = PlaceOf({InEnvelope, InBody, InMatches});
constexpr Place MatchPlace = PlaceOf({InEnvelope, InBody, InMatches, InMatch});
constexpr Place MatchAddressPlace =
    PlaceOf({InEnvelope, InBody, InMatches, InMatch, InEndpointReference, InAddress});
constexpr Place MatchTypesPlace = PlaceOf({InEnvelope, InBody, InMatches, InMatch, InTypes});
constexpr Place MatchXAddrsPlace = PlaceOf({InEnvelope, InBody, InMatches, InMatch, InXAddrs});
constexpr Place SectionPlace = PlaceOf({InEnvelope, InBody, InMetadata, InMetadataSection});
constexpr Place RelationshipPlace =
    PlaceOf({InEnvelope, InBody, InMetadata, InMetadataSection, InRelationship});
constexpr Place HostComputerPlace = PlaceOf(
    {InEnvelope, InBody, InMetadata, InMetadataSection, InRelationship, InHost, InComputer});

// Follows the events of a document: the open elements, the namespace
// declarations in scope and the text of the element being closed.
class Walk {
public:
    // Takes e in before the reader looks at it; false for an End that closes nothing.
    bool Enter(const XmlEvent& e) {
        switch (e.kind) {
        case XmlEvent::Start:
            open_.push_back({Inside(Here(), ElementOf(e)), scope_.size()});
            text_.clear();
            return true;
        case XmlEvent::Attribute:
            if (Is(e.prefix, "xmlns") || (e.prefix.empty() && Is(e.localName, "xmlns"))) {
                if (!e.prefix.empty()) scope_ += e.localName;
                scope_ += u'\0';
                scope_ += e.value;
                scope_ += u'\0';
            }
            return true;
        case XmlEvent::Text:
            text_ += e.value;
            return true;
        case XmlEvent::End:
            break;
        }
        return !open_.empty();
    }

    // Closes the innermost element after the reader has seen its End.
    void Leave() {
        text_.clear();
        scope_.erase(open_.back().scope);
        open_.pop_back();
    }

    // The innermost open element's place.
    Place Here() const { return open_.empty() ? Root : open_.back().place; }

    const std::u16string& Text() const { return text_; }

    // The namespace of a QName's prefix in the innermost element's scope.
    bool Resolve(View prefix, View& ns) const {
        // Without a declaration only the empty prefix resolves, to no namespace.
        bool resolved = prefix.empty();
        ns = View();
        const View scope = scope_;
        for (std::size_t at = 0; at < scope.size();) {
            const std::size_t end = scope.find(u'\0', at), nsEnd = scope.find(u'\0', end + 1);
            if (scope.substr(at, end - at) == prefix) {
                ns = scope.substr(end + 1, nsEnd - end - 1);
                resolved = !ns.empty() || prefix.empty();
            }
            at = nsEnd + 1;
        }
        return resolved;
    }

private:
    struct Open {
        Place place;
        std::size_t scope;  // the length of scope_ before it
    };
    std::vector<Open> open_;
    // The namespace declarations in scope, outermost first, each as its prefix
    // (empty for the default namespace), U+0000, its URI, U+0000.
    std::u16string scope_;
    std::u16string text_;
};

// An attribute without prefix or namespace named localName.
bool IsPlain(const XmlEvent& a, const char* localName) {
    return a.namespaceUri.empty() && a.prefix.empty() && Is(a.localName, localName);
}

bool TypesHoldComputer(const Walk& walk, View types) {
    std::size_t at = 0;
    for (View qname; NextToken(types, at, qname);) {
        const std::size_t colon = qname.find(u':');
        const View prefix = colon == View::npos ? View() : qname.substr(0, colon);
        const View local = colon == View::npos ? qname : qname.substr(colon + 1);
        View ns;
        if (Is(local, "Computer") && walk.Resolve(prefix, ns) && Is(ns, PubNs)) return true;
    }
    return false;
}

// Reads at most most decimal digits of s from at on; false when there is none.
bool ReadNumber(View s, std::size_t& at, std::size_t most, std::uint32_t& value) {
    value = 0;
    std::size_t digits = 0;
    while (at < s.size() && s[at] >= u'0' && s[at] <= u'9' && digits < most) {
        value = value * 10 + (s[at++] - u'0');
        ++digits;
    }
    return digits > 0;
}

// An XAddrs entry of the form http://a.b.c.d[:port][/path] naming sender.
bool ParseXAddr(View uri, std::uint32_t sender, EndpointMatch& match) {
    if (!Is(uri.substr(0, 7), "http://")) return false;
    std::size_t at = 7;
    std::uint32_t address = 0, part = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (at >= uri.size() || uri[at++] != u'.')) return false;
        if (!ReadNumber(uri, at, 3, part) || part > 255) return false;
        address = (address << 8) | part;
    }
    if (address != sender) return false;
    std::uint32_t port = 80;
    if (at < uri.size() && uri[at] == u':') {
        ++at;
        if (!ReadNumber(uri, at, 5, port) || port == 0 || port > 65535) return false;
    }
    if (at < uri.size() && uri[at] != u'/') return false;
    const View path = at < uri.size() ? uri.substr(at) : View(u"/", 1);
    for (char16_t c : path) {
        if (c <= u' ' || c == 0x7F) return false;
    }
    match.address = address;
    match.port = static_cast<std::uint16_t>(port);
    match.path.assign(path.data(), path.size());
    return true;
}

bool Read(const std::uint8_t* data, std::size_t size,
          util::FunctionRef<void(const XmlEvent&)> sink) {
    return data != nullptr && size > 0 && platform::ReadXml(data, size, Limits, sink);
}

}  // namespace

std::u16string MessageIdFrom(const std::uint8_t (&random)[16]) {
    static const char hex[] = "0123456789abcdef";
    std::u16string id = u"urn:uuid:";
    for (int i = 0; i < 16; ++i) {
        std::uint8_t b = random[i];
        if (i == 6) b = static_cast<std::uint8_t>((b & 0x0F) | 0x40);  // version 4
        if (i == 8) b = static_cast<std::uint8_t>((b & 0x3F) | 0x80);  // the variant of RFC 4122
        if (i == 4 || i == 6 || i == 8 || i == 10) id += u'-';
        id += static_cast<char16_t>(hex[b >> 4]);
        id += static_cast<char16_t>(hex[b & 0x0F]);
    }
    return id;
}

namespace {

// A message to the discovery group, up to its body's content.
std::string DiscoveryMessageStart(const char* action, const std::u16string& messageId) {
    std::string out = EnvelopeStart();
    Append(out, {" xmlns:wsd=\"", DiscoveryNs, "\" xmlns:wsdp=\"", DevprofNs,
                 "\"><soap:Header>"
                 "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
                 "<wsa:Action>",
                 DiscoveryNs, action, "</wsa:Action><wsa:MessageID>"});
    AppendEscaped(out, messageId);
    out += "</wsa:MessageID></soap:Header><soap:Body>";
    return out;
}

}  // namespace

std::string ProbeMessage(const std::u16string& messageId) {
    return DiscoveryMessageStart("/Probe", messageId) +
           "<wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body>"
           "</soap:Envelope>";
}

std::string ResolveMessage(const std::u16string& endpoint, const std::u16string& messageId) {
    std::string out = DiscoveryMessageStart("/Resolve", messageId);
    out += "<wsd:Resolve><wsa:EndpointReference><wsa:Address>";
    AppendEscaped(out, endpoint);
    out += "</wsa:Address></wsa:EndpointReference></wsd:Resolve></soap:Body></soap:Envelope>";
    return out;
}

std::string MetadataRequest(const std::u16string& endpoint, const std::u16string& messageId) {
    std::string out = EnvelopeStart();
    out += "><soap:Header><wsa:To>";
    AppendEscaped(out, endpoint);
    out += "</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
           "<wsa:MessageID>";
    AppendEscaped(out, messageId);
    Append(out, {"</wsa:MessageID><wsa:ReplyTo><wsa:Address>", AddressingNs,
                 "/role/anonymous</wsa:Address></wsa:ReplyTo>"
                 "</soap:Header>"
                 "<soap:Body/>"
                 "</soap:Envelope>"});
    return out;
}

DiscoveryAnswer ReadDiscoveryAnswer(const std::uint8_t* data, std::size_t size,
                                    std::uint32_t sender) {
    DiscoveryAnswer answer;
    if (size > MaxMatchesBytes) return answer;

    int actions = 0, relations = 0;
    DiscoveryAnswer::Kind action = DiscoveryAnswer::None;
    // The kinds the body's matches are named as, one bit each.
    unsigned named = 0;
    EndpointMatch current;
    Walk walk;
    auto sink = [&](const XmlEvent& e) {
        if (!walk.Enter(e)) return;
        const Place here = walk.Here();
        if (e.kind == XmlEvent::Start) {
            if (here == MatchesPlace || here == MatchPlace) {
                const bool resolve =
                    Is(e.localName, "ResolveMatches") || Is(e.localName, "ResolveMatch");
                named |= 1u << (resolve ? DiscoveryAnswer::ResolveMatches
                                        : DiscoveryAnswer::ProbeMatches);
            }
            if (here == MatchPlace) current = EndpointMatch{};
        } else if (e.kind == XmlEvent::End) {
            const View text = walk.Text();
            switch (here) {
            case ActionPlace:
                ++actions;
                action = Is(Trimmed(text), DiscoveryNs, "ProbeMatches")
                             ? DiscoveryAnswer::ProbeMatches
                         : Is(Trimmed(text), DiscoveryNs, "ResolveMatches")
                             ? DiscoveryAnswer::ResolveMatches
                             : DiscoveryAnswer::None;
                break;
            case RelatesToPlace:
                ++relations;
                answer.relatesTo = Trimmed(text);
                break;
            case MatchAddressPlace:
                current.endpoint = Trimmed(text);
                break;
            case MatchTypesPlace:
                current.computer = TypesHoldComputer(walk, text);
                break;
            case MatchXAddrsPlace: {
                std::size_t at = 0;
                bool taken = false;
                for (View uri; !taken && NextToken(text, at, uri);) {
                    current.listsAddresses = true;
                    taken = ParseXAddr(uri, sender, current);
                }
                break;
            }
            case MatchPlace:
                if (!current.endpoint.empty() && current.endpoint.size() <= MaxEndpoint) {
                    answer.matches.push_back(current);
                }
                break;
            }
            walk.Leave();
        }
    };
    if (Read(data, size, sink) && actions == 1 && relations == 1 && (named & ~(1u << action)) == 0) {
        answer.kind = action;
    }
    if (answer.kind == DiscoveryAnswer::None) {
        answer.relatesTo.clear();
        answer.matches.clear();
    }
    return answer;
}

std::u16string ReadMetadataName(const std::uint8_t* data, std::size_t size) {
    if (size > MaxMetadataBytes) return {};

    bool inDialect = false, inHost = false, found = false;
    std::u16string name;  // the first host's, up to a slash, without control characters
    Walk walk;
    auto sink = [&](const XmlEvent& e) {
        if (!walk.Enter(e)) return;
        const Place here = walk.Here();
        if (e.kind == XmlEvent::Start) {
            if (here == SectionPlace)
                inDialect = false;
            else if (here == RelationshipPlace)
                inHost = false;
        } else if (e.kind == XmlEvent::Attribute) {
            if (here == SectionPlace && IsPlain(e, "Dialect")) {
                inDialect = Is(Trimmed(e.value), DevprofNs, "Relationship");
            } else if (here == RelationshipPlace && IsPlain(e, "Type")) {
                inHost = inDialect && Is(Trimmed(e.value), DevprofNs, "host");
            }
        } else if (e.kind == XmlEvent::End) {
            if (!found && inHost && here == HostComputerPlace) {
                found = true;
                for (char16_t c : walk.Text()) {
                    if (c == u'/' || c == u'\\') break;
                    if (c >= 0x20 && (c < 0x7F || c >= 0xA0)) name += c;
                }
            }
            walk.Leave();
        }
    };
    if (!Read(data, size, sink) || !found) return {};
    const View trimmed = Trimmed(name);
    if (trimmed.size() > MaxName) return {};
    return std::u16string(trimmed);
}

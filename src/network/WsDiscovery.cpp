#include "network/WsDiscovery.h"

#include <string_view>

#include "platform/Xml.h"

namespace {

using View = std::u16string_view;
using platform::XmlEvent;

constexpr View SoapNs = u"http://www.w3.org/2003/05/soap-envelope";
constexpr View AddressingNs = u"http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr View DiscoveryNs = u"http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr View DevprofNs = u"http://schemas.xmlsoap.org/ws/2006/02/devprof";
constexpr View MexNs = u"http://schemas.xmlsoap.org/ws/2004/09/mex";
constexpr View PubNs = u"http://schemas.microsoft.com/windows/pub/2005/07";
constexpr View MatchesAction = u"http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches";
constexpr View RelationshipDialect = u"http://schemas.xmlsoap.org/ws/2006/02/devprof/Relationship";
constexpr View HostRelationship = u"http://schemas.xmlsoap.org/ws/2006/02/devprof/host";

constexpr platform::XmlLimits Limits{24, 4096};
constexpr std::size_t MaxEndpoint = 512;
constexpr std::size_t MaxName = 255;

// Appends text in UTF-8 with <, >, & and " as entities.
void AppendEscaped(std::string& out, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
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
    InEnvelope, InHeader, InBody, InAction, InRelatesTo, InProbeMatches, InProbeMatch,
    InEndpointReference, InAddress, InTypes, InXAddrs, InMetadata, InMetadataSection,
    InRelationship, InHost, InComputer, Other
};

struct Name {
    View ns, local;
};

constexpr Name Names[Other] = {
    {SoapNs, u"Envelope"},
    {SoapNs, u"Header"},
    {SoapNs, u"Body"},
    {AddressingNs, u"Action"},
    {AddressingNs, u"RelatesTo"},
    {DiscoveryNs, u"ProbeMatches"},
    {DiscoveryNs, u"ProbeMatch"},
    {AddressingNs, u"EndpointReference"},
    {AddressingNs, u"Address"},
    {DiscoveryNs, u"Types"},
    {DiscoveryNs, u"XAddrs"},
    {MexNs, u"Metadata"},
    {MexNs, u"MetadataSection"},
    {DevprofNs, u"Relationship"},
    {DevprofNs, u"Host"},
    {PubNs, u"Computer"},
};

Element ElementOf(const XmlEvent& e) {
    for (std::uint8_t i = 0; i < Other; ++i) {
        if (e.namespaceUri == Names[i].ns && e.localName == Names[i].local)
            return static_cast<Element>(i);
    }
    return Other;
}

// Follows the events of a document: the open elements, the namespace
// declarations in scope and the text of the element being closed.
class Walk {
public:
    // Takes e in before the reader looks at it; false for an End that closes nothing.
    bool Enter(const XmlEvent& e) {
        switch (e.kind) {
        case XmlEvent::Start:
            open_.push_back({ElementOf(e), declarations_.size()});
            text_.clear();
            return true;
        case XmlEvent::Attribute:
            if (e.prefix == u"xmlns" || (e.prefix.empty() && e.localName == u"xmlns")) {
                declarations_.emplace_back();
                if (!e.prefix.empty()) declarations_.back().prefix = e.localName;
                declarations_.back().ns = e.value;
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
        while (declarations_.size() > open_.back().declarations) declarations_.pop_back();
        open_.pop_back();
    }

    // Whether the open elements, outermost first, are exactly path.
    bool At(std::initializer_list<Element> path) const {
        if (open_.size() != path.size()) return false;
        std::size_t i = 0;
        for (Element e : path) {
            if (open_[i++].element != e) return false;
        }
        return true;
    }

    const std::u16string& Text() const { return text_; }

    // The namespace of a QName's prefix in the innermost element's scope.
    bool Resolve(View prefix, View& ns) const {
        for (auto d = declarations_.rbegin(); d != declarations_.rend(); ++d) {
            if (d->prefix == prefix) {
                ns = d->ns;
                return !ns.empty() || prefix.empty();
            }
        }
        if (prefix.empty()) {
            ns = View();
            return true;
        }
        return false;
    }

private:
    struct Open {
        Element element;
        std::size_t declarations;  // how many were in scope before it
    };
    struct Declaration {
        std::u16string prefix, ns;
    };
    std::vector<Open> open_;
    std::vector<Declaration> declarations_;
    std::u16string text_;
};

// An attribute without prefix or namespace named localName.
bool IsPlain(const XmlEvent& a, View localName) {
    return a.namespaceUri.empty() && a.prefix.empty() && a.localName == localName;
}

bool TypesHoldComputer(const Walk& walk, View types) {
    std::size_t at = 0;
    for (View qname; NextToken(types, at, qname);) {
        const std::size_t colon = qname.find(u':');
        const View prefix = colon == View::npos ? View() : qname.substr(0, colon);
        const View local = colon == View::npos ? qname : qname.substr(colon + 1);
        View ns;
        if (local == u"Computer" && walk.Resolve(prefix, ns) && ns == PubNs) return true;
    }
    return false;
}

// Reads "a.b.c.d" exactly; false for anything else.
bool ParseIPv4(View s, std::uint32_t& address) {
    std::uint32_t result = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= s.size() || s[i] != u'.') return false;
            ++i;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && digits < 3) {
            value = value * 10 + (s[i++] - u'0');
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        result = (result << 8) | value;
    }
    if (i != s.size()) return false;
    address = result;
    return true;
}

// An XAddrs entry of the form http://a.b.c.d[:port][/path] naming sender.
bool ParseXAddr(View uri, std::uint32_t sender, ProbeMatch& match) {
    const View scheme = u"http://";
    if (uri.substr(0, scheme.size()) != scheme) return false;
    const std::size_t hostStart = scheme.size();
    std::size_t hostEnd = hostStart;
    while (hostEnd < uri.size() && uri[hostEnd] != u':' && uri[hostEnd] != u'/') ++hostEnd;
    std::uint32_t address = 0;
    if (!ParseIPv4(uri.substr(hostStart, hostEnd - hostStart), address) || address != sender)
        return false;
    std::uint32_t port = 80;
    std::size_t at = hostEnd;
    if (at < uri.size() && uri[at] == u':') {
        ++at;
        port = 0;
        std::size_t digits = 0;
        while (at < uri.size() && uri[at] >= u'0' && uri[at] <= u'9' && digits < 5) {
            port = port * 10 + (uri[at++] - u'0');
            ++digits;
        }
        if (digits == 0 || port == 0 || port > 65535) return false;
    }
    if (at < uri.size() && uri[at] != u'/') return false;
    const View path = at < uri.size() ? uri.substr(at) : View(u"/");
    for (char16_t c : path) {
        if (c <= u' ' || c == 0x7F) return false;
    }
    match.address = address;
    match.port = static_cast<std::uint16_t>(port);
    match.path = std::u16string(path);
    return true;
}

template <class Sink>
bool Read(const std::uint8_t* data, std::size_t size, Sink& sink) {
    return data != nullptr && size > 0 && platform::ReadXml(data, size, Limits, sink);
}

}  // namespace

std::u16string MessageIdFrom(const std::uint8_t (&random)[16]) {
    static const char16_t hex[] = u"0123456789abcdef";
    std::uint8_t b[16];
    for (int i = 0; i < 16; ++i) b[i] = random[i];
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    std::u16string id = u"urn:uuid:";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += u'-';
        id += hex[b[i] >> 4];
        id += hex[b[i] & 0x0F];
    }
    return id;
}

std::string ProbeMessage(const std::u16string& messageId) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
        " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
        " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
        "<soap:Header>"
        "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
        "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
        "<wsa:MessageID>";
    AppendEscaped(out, messageId);
    out += "</wsa:MessageID>"
           "</soap:Header>"
           "<soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body>"
           "</soap:Envelope>";
    return out;
}

std::string MetadataRequest(const std::u16string& endpoint, const std::u16string& messageId) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
        "<soap:Header>"
        "<wsa:To>";
    AppendEscaped(out, endpoint);
    out += "</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
           "<wsa:MessageID>";
    AppendEscaped(out, messageId);
    out += "</wsa:MessageID>"
           "<wsa:ReplyTo><wsa:Address>"
           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
           "</wsa:Address></wsa:ReplyTo>"
           "</soap:Header>"
           "<soap:Body/>"
           "</soap:Envelope>";
    return out;
}

std::vector<ProbeMatch> ReadProbeMatches(const std::uint8_t* data, std::size_t size,
                                         const std::u16string& messageId, std::uint32_t sender) {
    std::vector<ProbeMatch> matches;
    if (size > MaxMatchesBytes || messageId.empty()) return matches;

    int actions = 0, relations = 0;
    bool actionRight = false, relationRight = false;
    struct Candidate {
        std::u16string endpoint, xaddrs;
        bool computer = false;
    };
    std::vector<Candidate> candidates;
    Candidate current;
    Walk walk;
    auto sink = [&](const XmlEvent& e) {
        if (!walk.Enter(e)) return;
        if (e.kind == XmlEvent::Start) {
            if (walk.At({InEnvelope, InBody, InProbeMatches, InProbeMatch})) current = Candidate{};
        } else if (e.kind == XmlEvent::End) {
            const View text = walk.Text();
            if (walk.At({InEnvelope, InHeader, InAction})) {
                ++actions;
                actionRight = Trimmed(text) == MatchesAction;
            } else if (walk.At({InEnvelope, InHeader, InRelatesTo})) {
                ++relations;
                relationRight = Trimmed(text) == messageId;
            } else if (walk.At({InEnvelope, InBody, InProbeMatches, InProbeMatch,
                                InEndpointReference, InAddress})) {
                current.endpoint = std::u16string(Trimmed(text));
            } else if (walk.At({InEnvelope, InBody, InProbeMatches, InProbeMatch, InTypes})) {
                current.computer = TypesHoldComputer(walk, text);
            } else if (walk.At({InEnvelope, InBody, InProbeMatches, InProbeMatch, InXAddrs})) {
                current.xaddrs = text;
            } else if (walk.At({InEnvelope, InBody, InProbeMatches, InProbeMatch})) {
                candidates.push_back(std::move(current));
            }
            walk.Leave();
        }
    };
    if (!Read(data, size, sink)) return matches;
    if (actions != 1 || relations != 1 || !actionRight || !relationRight) return matches;

    for (const Candidate& c : candidates) {
        if (!c.computer || c.endpoint.empty() || c.endpoint.size() > MaxEndpoint) continue;
        ProbeMatch match;
        match.endpoint = c.endpoint;
        std::size_t at = 0;
        for (View uri; NextToken(c.xaddrs, at, uri);) {
            if (ParseXAddr(uri, sender, match)) {
                matches.push_back(match);
                break;
            }
        }
    }
    return matches;
}

std::u16string ReadMetadataName(const std::uint8_t* data, std::size_t size) {
    if (size > MaxMetadataBytes) return u"";

    bool inDialect = false, inHost = false, found = false;
    std::u16string raw;
    Walk walk;
    auto sink = [&](const XmlEvent& e) {
        if (!walk.Enter(e)) return;
        if (e.kind == XmlEvent::Start) {
            if (walk.At({InEnvelope, InBody, InMetadata, InMetadataSection}))
                inDialect = false;
            else if (walk.At({InEnvelope, InBody, InMetadata, InMetadataSection, InRelationship}))
                inHost = false;
        } else if (e.kind == XmlEvent::Attribute) {
            if (IsPlain(e, u"Dialect") &&
                walk.At({InEnvelope, InBody, InMetadata, InMetadataSection})) {
                inDialect = Trimmed(e.value) == RelationshipDialect;
            } else if (IsPlain(e, u"Type") &&
                       walk.At(
                           {InEnvelope, InBody, InMetadata, InMetadataSection, InRelationship})) {
                inHost = inDialect && Trimmed(e.value) == HostRelationship;
            }
        } else if (e.kind == XmlEvent::End) {
            if (!found && inHost &&
                walk.At({InEnvelope, InBody, InMetadata, InMetadataSection, InRelationship, InHost,
                         InComputer})) {
                raw = walk.Text();
                found = true;
            }
            walk.Leave();
        }
    };
    if (!Read(data, size, sink) || !found) return u"";

    std::u16string name;
    for (char16_t c : raw) {
        if (c == u'/' || c == u'\\') break;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        name += c;
    }
    name = std::u16string(Trimmed(name));
    if (name.size() > MaxName) return u"";
    return name;
}

#include "network/WsDiscovery.h"

#include "platform/Xml.h"

namespace {

const std::u16string SoapNs = u"http://www.w3.org/2003/05/soap-envelope";
const std::u16string AddressingNs = u"http://schemas.xmlsoap.org/ws/2004/08/addressing";
const std::u16string DiscoveryNs = u"http://schemas.xmlsoap.org/ws/2005/04/discovery";
const std::u16string DevprofNs = u"http://schemas.xmlsoap.org/ws/2006/02/devprof";
const std::u16string MexNs = u"http://schemas.xmlsoap.org/ws/2004/09/mex";
const std::u16string PubNs = u"http://schemas.microsoft.com/windows/pub/2005/07";
const std::u16string XmlnsNs = u"http://www.w3.org/2000/xmlns/";
const std::u16string MatchesAction = DiscoveryNs + u"/ProbeMatches";
const std::u16string RelationshipDialect = DevprofNs + u"/Relationship";
const std::u16string HostRelationship = DevprofNs + u"/host";

constexpr platform::XmlLimits Limits{24, 4096};
constexpr std::size_t MaxEndpoint = 512;
constexpr std::size_t MaxName = 255;

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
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
    return out;
}

std::string Escaped(const std::u16string& text) {
    std::string out;
    for (char c : Utf8(text)) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string Trimmed(const std::u16string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::vector<std::u16string> Tokens(const std::u16string& s) {
    std::vector<std::u16string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

struct Name {
    const std::u16string* ns;
    const char16_t* local;
};

// A walk over the nodes that knows the open elements and the namespace
// declarations in scope, and gathers the text of the element being closed.
class Walk {
public:
    explicit Walk(const std::vector<platform::XmlNode>& nodes) : nodes_(nodes) {}

    // Calls start(node) at each element's start and end(node, text) at its end.
    template <class Start, class End>
    void Run(Start start, End end) {
        for (const platform::XmlNode& node : nodes_) {
            if (node.kind == platform::XmlNode::Start) {
                const std::size_t mark = declarations_.size();
                for (const platform::XmlAttribute& a : node.attributes) {
                    if (a.prefix == u"xmlns")
                        declarations_.push_back({a.localName, a.value});
                    else if (a.prefix.empty() && a.localName == u"xmlns")
                        declarations_.push_back({u"", a.value});
                }
                marks_.push_back(mark);
                open_.push_back(&node);
                text_.clear();
                start(node);
            } else if (node.kind == platform::XmlNode::Text) {
                text_ += node.text;
            } else if (!open_.empty()) {
                end(*open_.back(), text_);
                text_.clear();
                open_.pop_back();
                declarations_.resize(marks_.back());
                marks_.pop_back();
            }
        }
    }

    // Whether the open elements, outermost first, are exactly path.
    bool At(std::initializer_list<Name> path) const {
        if (open_.size() != path.size()) return false;
        std::size_t i = 0;
        for (const Name& n : path) {
            const platform::XmlNode& e = *open_[i++];
            if (e.namespaceUri != *n.ns || e.localName != n.local) return false;
        }
        return true;
    }

    // The namespace of a QName's prefix in the innermost element's scope.
    bool Resolve(const std::u16string& prefix, std::u16string& ns) const {
        for (auto d = declarations_.rbegin(); d != declarations_.rend(); ++d) {
            if (d->first == prefix) {
                ns = d->second;
                return !ns.empty() || prefix.empty();
            }
        }
        if (prefix.empty()) {
            ns.clear();
            return true;
        }
        return false;
    }

private:
    const std::vector<platform::XmlNode>& nodes_;
    std::vector<const platform::XmlNode*> open_;
    std::vector<std::pair<std::u16string, std::u16string>> declarations_;
    std::vector<std::size_t> marks_;
    std::u16string text_;
};

const std::u16string* Attribute(const platform::XmlNode& node, const char16_t* localName) {
    for (const platform::XmlAttribute& a : node.attributes) {
        if (a.namespaceUri.empty() && a.prefix.empty() && a.localName == localName) return &a.value;
    }
    return nullptr;
}

bool TypesHoldComputer(const Walk& walk, const std::u16string& types) {
    for (const std::u16string& qname : Tokens(types)) {
        const std::size_t colon = qname.find(u':');
        const std::u16string prefix = colon == std::u16string::npos ? u"" : qname.substr(0, colon);
        const std::u16string local =
            colon == std::u16string::npos ? qname : qname.substr(colon + 1);
        std::u16string ns;
        if (local == u"Computer" && walk.Resolve(prefix, ns) && ns == PubNs) return true;
    }
    return false;
}

// Reads "a.b.c.d" exactly; false for anything else.
bool ParseIPv4(const std::u16string& s, std::uint32_t& address) {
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
bool ParseXAddr(const std::u16string& uri, std::uint32_t sender, ProbeMatch& match) {
    const std::u16string scheme = u"http://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return false;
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
    std::u16string path = at < uri.size() ? uri.substr(at) : u"/";
    for (char16_t c : path) {
        if (c <= u' ' || c == 0x7F) return false;
    }
    match.address = address;
    match.port = static_cast<std::uint16_t>(port);
    match.path = path;
    return true;
}

bool Read(const std::uint8_t* data, std::size_t size, std::vector<platform::XmlNode>& nodes) {
    return data != nullptr && size > 0 && platform::ReadXml(data, size, Limits, nodes);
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
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
           "<soap:Header>"
           "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
           "<wsa:MessageID>" +
           Escaped(messageId) +
           "</wsa:MessageID>"
           "</soap:Header>"
           "<soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body>"
           "</soap:Envelope>";
}

std::string MetadataRequest(const std::u16string& endpoint, const std::u16string& messageId) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
           "<soap:Header>"
           "<wsa:To>" +
           Escaped(endpoint) +
           "</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/Get</wsa:Action>"
           "<wsa:MessageID>" +
           Escaped(messageId) +
           "</wsa:MessageID>"
           "<wsa:ReplyTo><wsa:Address>"
           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
           "</wsa:Address></wsa:ReplyTo>"
           "</soap:Header>"
           "<soap:Body/>"
           "</soap:Envelope>";
}

std::vector<ProbeMatch> ReadProbeMatches(const std::uint8_t* data, std::size_t size,
                                         const std::u16string& messageId, std::uint32_t sender) {
    std::vector<ProbeMatch> matches;
    std::vector<platform::XmlNode> nodes;
    if (size > MaxMatchesBytes || messageId.empty() || !Read(data, size, nodes)) return matches;

    const Name envelope{&SoapNs, u"Envelope"}, header{&SoapNs, u"Header"}, body{&SoapNs, u"Body"},
        action{&AddressingNs, u"Action"}, relatesTo{&AddressingNs, u"RelatesTo"},
        probeMatches{&DiscoveryNs, u"ProbeMatches"}, probeMatch{&DiscoveryNs, u"ProbeMatch"},
        reference{&AddressingNs, u"EndpointReference"}, address{&AddressingNs, u"Address"},
        types{&DiscoveryNs, u"Types"}, xaddrs{&DiscoveryNs, u"XAddrs"};
    int actions = 0, relations = 0;
    bool actionRight = false, relationRight = false;
    struct Candidate {
        std::u16string endpoint, xaddrs;
        bool computer = false;
    };
    std::vector<Candidate> candidates;
    Candidate current;
    Walk walk(nodes);
    walk.Run(
        [&](const platform::XmlNode&) {
            if (walk.At({envelope, body, probeMatches, probeMatch})) current = Candidate{};
        },
        [&](const platform::XmlNode&, const std::u16string& text) {
            if (walk.At({envelope, header, action})) {
                ++actions;
                actionRight = Trimmed(text) == MatchesAction;
            } else if (walk.At({envelope, header, relatesTo})) {
                ++relations;
                relationRight = Trimmed(text) == messageId;
            } else if (walk.At({envelope, body, probeMatches, probeMatch, reference, address})) {
                current.endpoint = Trimmed(text);
            } else if (walk.At({envelope, body, probeMatches, probeMatch, types})) {
                current.computer = TypesHoldComputer(walk, text);
            } else if (walk.At({envelope, body, probeMatches, probeMatch, xaddrs})) {
                current.xaddrs = text;
            } else if (walk.At({envelope, body, probeMatches, probeMatch})) {
                candidates.push_back(current);
            }
        });
    if (actions != 1 || relations != 1 || !actionRight || !relationRight) return matches;

    for (const Candidate& c : candidates) {
        if (!c.computer || c.endpoint.empty() || c.endpoint.size() > MaxEndpoint) continue;
        ProbeMatch match;
        match.endpoint = c.endpoint;
        for (const std::u16string& uri : Tokens(c.xaddrs)) {
            if (ParseXAddr(uri, sender, match)) {
                matches.push_back(match);
                break;
            }
        }
    }
    return matches;
}

std::u16string ReadMetadataName(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::XmlNode> nodes;
    if (size > MaxMetadataBytes || !Read(data, size, nodes)) return u"";

    const Name envelope{&SoapNs, u"Envelope"}, body{&SoapNs, u"Body"},
        metadata{&MexNs, u"Metadata"}, section{&MexNs, u"MetadataSection"},
        relationship{&DevprofNs, u"Relationship"}, host{&DevprofNs, u"Host"},
        computer{&PubNs, u"Computer"};
    bool inDialect = false, inHost = false, found = false;
    std::u16string raw;
    Walk walk(nodes);
    walk.Run(
        [&](const platform::XmlNode& node) {
            if (walk.At({envelope, body, metadata, section})) {
                const std::u16string* dialect = Attribute(node, u"Dialect");
                inDialect = dialect != nullptr && Trimmed(*dialect) == RelationshipDialect;
            } else if (walk.At({envelope, body, metadata, section, relationship})) {
                const std::u16string* type = Attribute(node, u"Type");
                inHost = inDialect && type != nullptr && Trimmed(*type) == HostRelationship;
            }
        },
        [&](const platform::XmlNode&, const std::u16string& text) {
            if (!found && inHost &&
                walk.At({envelope, body, metadata, section, relationship, host, computer})) {
                raw = text;
                found = true;
            }
        });
    if (!found) return u"";

    std::u16string name;
    for (char16_t c : raw) {
        if (c == u'/' || c == u'\\') break;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        name += c;
    }
    name = Trimmed(name);
    if (name.size() > MaxName) return u"";
    return name;
}

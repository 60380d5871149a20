// WS-Discovery messages shaped as Windows' publication service writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wsd {

inline std::string Namespaces() {
    return " xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\""
           " xmlns:wsx=\"http://schemas.xmlsoap.org/ws/2004/09/mex\""
           " xmlns:pub=\"http://schemas.microsoft.com/windows/pub/2005/07\"";
}

// A ProbeMatch, or a ResolveMatch when element says so; no XAddrs when xaddrs
// is empty, no Types when types is.
inline std::string Match(const std::string& endpoint, const std::string& xaddrs,
                         const std::string& types = "wsdp:Device pub:Computer",
                         const std::string& element = "ProbeMatch") {
    std::string m = "<wsd:" + element + "><wsa:EndpointReference><wsa:Address>" + endpoint +
                    "</wsa:Address></wsa:EndpointReference>";
    if (!types.empty()) m += "<wsd:Types>" + types + "</wsd:Types>";
    if (!xaddrs.empty()) m += "<wsd:XAddrs>" + xaddrs + "</wsd:XAddrs>";
    return m + "<wsd:MetadataVersion>2</wsd:MetadataVersion></wsd:" + element + ">";
}

inline std::string ResolveMatch(const std::string& endpoint, const std::string& xaddrs,
                                const std::string& types = "wsdp:Device pub:Computer") {
    return Match(endpoint, xaddrs, types, "ResolveMatch");
}

inline std::string ProbeMatches(
    const std::string& relatesTo, const std::string& matches,
    const std::string& action = "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches",
    const std::string& body = "ProbeMatches") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope" + Namespaces() +
           "><soap:Header>"
           "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>" +
           action +
           "</wsa:Action>"
           "<wsa:MessageID>urn:uuid:5e2b7c1a-0d4f-4c39-9a51-4f0f1a2b3c4d</wsa:MessageID>"
           "<wsa:RelatesTo>" +
           relatesTo +
           "</wsa:RelatesTo>"
           "<wsd:AppSequence InstanceId=\"17\" SequenceId=\"urn:uuid:0b0c6e3e-3b35-4a5f-8d2a-"
           "7d9a31c0e001\" MessageNumber=\"4\"></wsd:AppSequence>"
           "</soap:Header><soap:Body><wsd:" + body + ">" + matches + "</wsd:" + body +
           "></soap:Body></soap:Envelope>";
}

inline std::string ResolveMatches(const std::string& relatesTo, const std::string& matches) {
    return ProbeMatches(relatesTo, matches,
                        "http://schemas.xmlsoap.org/ws/2005/04/discovery/ResolveMatches",
                        "ResolveMatches");
}

inline std::string Host(const std::string& computer) {
    return "<wsdp:Relationship Type=\"http://schemas.xmlsoap.org/ws/2006/02/devprof/host\">"
           "<wsdp:Host><wsa:EndpointReference><wsa:Address>urn:uuid:3f1b2d4e-aaaa-4bbb-8ccc-"
           "0123456789ab</wsa:Address></wsa:EndpointReference><wsdp:Types>pub:Computer"
           "</wsdp:Types><wsdp:ServiceId>urn:uuid:3f1b2d4e-aaaa-4bbb-8ccc-0123456789ab"
           "</wsdp:ServiceId><pub:Computer>" +
           computer +
           "</pub:Computer></wsdp:Host>"
           "</wsdp:Relationship>";
}

inline std::string Section(const std::string& dialect, const std::string& content) {
    return "<wsx:MetadataSection Dialect=\"http://schemas.xmlsoap.org/ws/2006/02/devprof/" +
           dialect + "\">" + content + "</wsx:MetadataSection>";
}

inline std::string Metadata(const std::string& sections) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope" + Namespaces() +
           "><soap:Header>"
           "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse</wsa:Action>"
           "<wsa:MessageID>urn:uuid:9a8b7c6d-1111-4222-8333-444455556666</wsa:MessageID>"
           "</soap:Header><soap:Body><wsx:Metadata>" +
           sections + "</wsx:Metadata></soap:Body></soap:Envelope>";
}

// The whole answer of a computer named by computer, e.g. "PC\\Workgroup:WG".
inline std::string ComputerMetadata(const std::string& computer) {
    return Metadata(Section("ThisDevice",
                            "<wsdp:ThisDevice><wsdp:FriendlyName>Microsoft Publication Service "
                            "Device Host</wsdp:FriendlyName><wsdp:FirmwareVersion>1.0"
                            "</wsdp:FirmwareVersion><wsdp:SerialNumber>20050718"
                            "</wsdp:SerialNumber></wsdp:ThisDevice>") +
                    Section("ThisModel",
                            "<wsdp:ThisModel><wsdp:Manufacturer>Microsoft Corporation"
                            "</wsdp:Manufacturer><wsdp:ModelName>Microsoft Publication Service"
                            "</wsdp:ModelName></wsdp:ThisModel>") +
                    Section("Relationship", Host(computer)));
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace wsd

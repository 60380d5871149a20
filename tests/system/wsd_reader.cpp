// wsd_reader matches|name FILE: runs the program's WS-Discovery readers, on
// Windows' XmlLite, over the bytes of FILE and prints what they read as JSON
// (the answer's kind, what it relates to and its matches, as from 10.77.0.11;
// or the name).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "network/DiscoveryMessages.h"

namespace {

std::string Json(const std::u16string& text) {
    std::string out = "\"";
    for (char16_t c : text) {
        char escaped[8];
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    FILE* f = std::fopen(argv[2], "rb");
    if (f == nullptr) return 1;
    std::vector<std::uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    const std::string what = argv[1];
    if (what == "name") {
        std::printf("{\"name\":%s}\n", Json(ReadMetadataName(bytes.data(), bytes.size())).c_str());
        return 0;
    }
    static const char* const kinds[] = {"none", "probe", "resolve"};
    const DiscoveryAnswer answer = ReadDiscoveryAnswer(bytes.data(), bytes.size(), 0x0A4D000Bu);
    std::string out = std::string("{\"kind\":\"") + kinds[answer.kind] +
                      "\",\"relates_to\":" + Json(answer.relatesTo) + ",\"matches\":[";
    for (std::size_t i = 0; i < answer.matches.size(); ++i) {
        const EndpointMatch& m = answer.matches[i];
        if (i > 0) out += ",";
        out += "{\"endpoint\":" + Json(m.endpoint) +
               ",\"computer\":" + (m.computer ? "true" : "false") +
               ",\"xaddrs\":" + (m.listsAddresses ? "true" : "false");
        if (m.address != 0) {
            out += ",\"port\":" + std::to_string(m.port) + ",\"path\":" + Json(m.path);
        }
        out += "}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

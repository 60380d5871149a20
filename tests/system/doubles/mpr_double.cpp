// mpr.dll for the system tests: serves the neighbourhood that the fixture
// mpr-fixture.txt beside the exe describes, and logs every call to mpr-log.txt.
//
// Fixture lines (8-bit, the code page the test wants; fields split by TABs):
//   open CODE                 WNetOpenEnumA answers CODE
//   fail BATCH CODE           listing call BATCH (from 0) answers CODE
//   max N                     at most N records a batch
//   empty BATCH               listing calls from BATCH on answer success with no records
//   r SCOPE TYPE DISPLAY USAGE LOCAL REMOTE COMMENT PROVIDER    \N is a null text
//   gen COUNT PREFIX [DIGITS] COUNT computers \\PREFIX000001 and on, the number
//                             in DIGITS digits (6 unless told)
// The fixture is read again at every WNetOpenEnumA.
#include "DoubleFiles.h"

#include <winnetwk.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>


namespace {

struct Record {
    DWORD scope = 2, type = 0, display = 1, usage = 2;
    std::optional<std::string> texts[4];   // local, remote, comment, provider
};

struct Enumeration {
    std::vector<Record> records;
    std::vector<std::pair<int, DWORD>> failures;
    std::size_t maxBatch = 0xFFFFFFFF;
    int emptyFrom = -1;
    std::size_t next = 0;
    int batch = 0;
};

std::vector<std::string> Split(const std::string& line, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(by, start);
        parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

DWORD ReadFixture(Enumeration& e) {
    DWORD open = 0;
    for (std::string line : Split(doubles::ReadFile(L"mpr-fixture.txt"), '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = Split(line, '\t');
        if (f[0] == "open" && f.size() > 1) {
            open = std::strtoul(f[1].c_str(), nullptr, 10);
        } else if (f[0] == "fail" && f.size() > 2) {
            e.failures.emplace_back(std::atoi(f[1].c_str()), std::strtoul(f[2].c_str(), nullptr, 10));
        } else if (f[0] == "empty" && f.size() > 1) {
            e.emptyFrom = std::atoi(f[1].c_str());
        } else if (f[0] == "max" && f.size() > 1) {
            e.maxBatch = std::strtoul(f[1].c_str(), nullptr, 10);
        } else if (f[0] == "r" && f.size() > 8) {
            Record r;
            r.scope = std::strtoul(f[1].c_str(), nullptr, 10);
            r.type = std::strtoul(f[2].c_str(), nullptr, 10);
            r.display = std::strtoul(f[3].c_str(), nullptr, 10);
            r.usage = std::strtoul(f[4].c_str(), nullptr, 10);
            for (int i = 0; i < 4; ++i) {
                if (f[5 + i] != "\\N") r.texts[i] = f[5 + i];
            }
            e.records.push_back(r);
        } else if (f[0] == "gen" && f.size() > 2) {
            const int count = std::atoi(f[1].c_str());
            const int digits = f.size() > 3 ? std::atoi(f[3].c_str()) : 6;
            for (int i = 1; i <= count; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "\\\\%s%0*d", f[2].c_str(), digits, i);
                Record r;
                r.texts[1] = name;
                r.texts[3] = "Microsoft Windows Network";
                e.records.push_back(r);
            }
        }
    }
    return open;
}

std::size_t Bytes(const std::optional<std::string>& text) { return text ? text->size() + 1 : 0; }

}  // namespace

extern "C" {

DWORD WINAPI WNetOpenEnumA(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEA start,
                           LPHANDLE handle) {
    NETRESOURCEA zero{};
    const bool startZero = start != nullptr && std::memcmp(start, &zero, sizeof zero) == 0;
    auto* e = new Enumeration;
    const DWORD result = ReadFixture(*e);
    doubles::Log(L"mpr-log.txt", "open scope=" + std::to_string(scope) + " type=" +
                                     std::to_string(type) + " usage=" + std::to_string(usage) +
                                     (startZero ? " start=zero" : " start=other") +
                                     " result=" + std::to_string(result));
    if (result != 0) {
        delete e;
        return result;
    }
    *handle = e;
    return 0;
}

// Records at the start of the buffer, their texts from its end backwards.
DWORD WINAPI WNetEnumResourceA(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD size) {
    auto* e = static_cast<Enumeration*>(handle);
    const std::string asked = "enum count=" + std::to_string(*count) + " size=" +
                              std::to_string(*size);
    const int batch = e->batch++;
    for (const auto& [at, code] : e->failures) {
        if (at == batch) {
            doubles::Log(L"mpr-log.txt", asked + " result=" + std::to_string(code));
            return code;
        }
    }
    if (e->emptyFrom >= 0 && batch >= e->emptyFrom) {
        // Logged once, so a caller that asks on and on does not fill the disk.
        if (batch == e->emptyFrom) doubles::Log(L"mpr-log.txt", asked + " result=0 returned=0");
        *count = 0;
        return 0;
    }
    if (e->next >= e->records.size()) {
        doubles::Log(L"mpr-log.txt", asked + " result=259");
        return ERROR_NO_MORE_ITEMS;
    }
    std::size_t n = 0;
    std::size_t used = 0;
    std::size_t need = 0;
    while (e->next + n < e->records.size() && n < *count && n < e->maxBatch) {
        const Record& r = e->records[e->next + n];
        need = sizeof(NETRESOURCEA) + Bytes(r.texts[0]) + Bytes(r.texts[1]) + Bytes(r.texts[2]) +
               Bytes(r.texts[3]);
        if (used + need > *size) break;
        used += need;
        ++n;
    }
    if (n == 0) {
        // As Windows does: the size the next record needs.
        *size = static_cast<DWORD>(need);
        doubles::Log(L"mpr-log.txt", asked + " result=234 needed=" + std::to_string(need));
        return ERROR_MORE_DATA;
    }
    char* bytes = static_cast<char*>(buffer);
    char* text = bytes + *size;
    auto place = [&text](const std::optional<std::string>& value) -> char* {
        if (!value) return nullptr;
        text -= value->size() + 1;
        std::memcpy(text, value->c_str(), value->size() + 1);
        return text;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Record& r = e->records[e->next + i];
        NETRESOURCEA out{};
        out.dwScope = r.scope;
        out.dwType = r.type;
        out.dwDisplayType = r.display;
        out.dwUsage = r.usage;
        out.lpLocalName = place(r.texts[0]);
        out.lpRemoteName = place(r.texts[1]);
        out.lpComment = place(r.texts[2]);
        out.lpProvider = place(r.texts[3]);
        std::memcpy(bytes + i * sizeof out, &out, sizeof out);
    }
    e->next += n;
    *count = static_cast<DWORD>(n);
    doubles::Log(L"mpr-log.txt", asked + " result=0 returned=" + std::to_string(n));
    return 0;
}

DWORD WINAPI WNetCloseEnum(HANDLE handle) {
    delete static_cast<Enumeration*>(handle);
    doubles::Log(L"mpr-log.txt", "close");
    return 0;
}

}  // extern "C"

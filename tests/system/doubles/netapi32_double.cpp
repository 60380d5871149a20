// netapi32.dll for the system tests: records every NetMessageBufferSend in
// netapi32-log.txt beside the exe, one JSON object a line with the exact bytes
// (UTF-16LE as hex; names up to and with their terminator), and answers each
// recipient as netapi32-fixture.txt says: lines "NAME<TAB>CODE" with the name
// in UTF-8, or "*<TAB>CODE" for every other name. The answer is 0 otherwise.
// A third field "<TAB>MS" makes that answer come after MS milliseconds, and
// "<TAB>hold" only once a file netapi32-release.txt is beside the exe.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "DoubleFiles.h"

namespace {

doubles::OpenLog sendLog(L"netapi32-log.txt");   // sends come from many threads at once

std::string Utf8(const wchar_t* text) {
    if (text == nullptr) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Name(const wchar_t* text) {
    if (text == nullptr) return "null";
    return "\"" + doubles::Hex(text, (wcslen(text) + 1) * sizeof(wchar_t)) + "\"";
}

struct Reply {
    DWORD code = 0;
    DWORD delay = 0;
    bool held = false;
};

// A held send answers when the test lets it, or after a minute.
void WaitForRelease() {
    for (int waited = 0; waited < 60000; waited += 20) {
        if (doubles::FileExists(L"netapi32-release.txt")) return;
        Sleep(20);
    }
}

// The fixture's answers: the first line for a name wins, the last "*" line
// answers every other name.
struct Answers {
    std::unordered_map<std::string, Reply> named;
    Reply others;
};

Answers Parse(const std::string& fixture) {
    Answers answers;
    std::size_t start = 0;
    while (start < fixture.size()) {
        std::size_t end = fixture.find('\n', start);
        if (end == std::string::npos) end = fixture.size();
        std::string line = fixture.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        char* rest = nullptr;
        Reply reply;
        reply.code = std::strtoul(line.c_str() + tab + 1, &rest, 10);
        if (*rest == '\t') {
            reply.held = std::strcmp(rest + 1, "hold") == 0;
            reply.delay = std::strtoul(rest + 1, nullptr, 10);
        }
        const std::string name = line.substr(0, tab);
        answers.named.emplace(name, reply);
        if (name == "*") answers.others = reply;
    }
    return answers;
}

// The fixture is read again only when its size or last-write time changed (a
// test may rewrite it while the program runs), not on every one of thousands
// of calls from many threads.
struct Stamp {
    bool exists = false;
    DWORD sizeLow = 0, sizeHigh = 0;
    FILETIME written = {};

    bool operator==(const Stamp& o) const {
        return exists == o.exists && sizeLow == o.sizeLow && sizeHigh == o.sizeHigh &&
               CompareFileTime(&written, &o.written) == 0;
    }
};

Stamp StampOf(const std::wstring& path) {
    Stamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.sizeLow = data.nFileSizeLow;
    stamp.sizeHigh = data.nFileSizeHigh;
    stamp.written = data.ftLastWriteTime;
    return stamp;
}

SRWLOCK fixtureGuard = SRWLOCK_INIT;
Stamp fixtureStamp;   // of what fixture holds; "absent" at first, as are no answers
std::shared_ptr<const Answers> fixture = std::make_shared<const Answers>();

Reply Answer(const std::string& name) {
    static const std::wstring path = doubles::BesideExe(L"netapi32-fixture.txt");
    // Taken before the reading: a file changing while read is read again next time.
    const Stamp now = StampOf(path);
    AcquireSRWLockShared(&fixtureGuard);
    std::shared_ptr<const Answers> answers = now == fixtureStamp ? fixture : nullptr;
    ReleaseSRWLockShared(&fixtureGuard);
    if (answers == nullptr) {
        AcquireSRWLockExclusive(&fixtureGuard);
        if (!(now == fixtureStamp)) {
            const std::string text = doubles::ReadFile(L"netapi32-fixture.txt");
            fixture = std::make_shared<const Answers>(Parse(text));
            fixtureStamp = now;
        }
        answers = fixture;
        ReleaseSRWLockExclusive(&fixtureGuard);
    }
    const auto found = answers->named.find(name);
    return found != answers->named.end() ? found->second : answers->others;
}

}  // namespace

extern "C" DWORD WINAPI NetMessageBufferSend(LPCWSTR server, LPCWSTR to, LPCWSTR from,
                                             LPBYTE buffer, DWORD length) {
    const Reply reply = Answer(Utf8(to));
    if (reply.held) WaitForRelease();
    if (reply.delay != 0) Sleep(reply.delay);
    const DWORD answer = reply.code;
    sendLog.Write("{\"server\":" + Name(server) + ",\"to\":" + Name(to) + ",\"from\":" +
                  Name(from) + ",\"bytes\":\"" + doubles::Hex(buffer, length) +
                  "\",\"length\":" + std::to_string(length) +
                  ",\"answer\":" + std::to_string(answer) + "}");
    return answer;
}

// This computer is in a workgroup; asking for a domain controller anyway is
// recorded in netapi32-dc-log.txt, so a test can say it never happened.
extern "C" DWORD WINAPI NetGetJoinInformation(LPCWSTR, LPWSTR* name, DWORD* status) {
    static const wchar_t workgroup[] = L"WORKGROUP";
    auto* copy = static_cast<LPWSTR>(HeapAlloc(GetProcessHeap(), 0, sizeof workgroup));
    if (copy == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(copy, workgroup, sizeof workgroup);
    *name = copy;
    *status = 2;   // NetSetupWorkgroupName
    return 0;
}

extern "C" DWORD WINAPI NetApiBufferFree(LPVOID buffer) {
    if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
    return 0;
}

extern "C" DWORD WINAPI DsGetDcNameW(LPCWSTR, LPCWSTR, GUID*, LPCWSTR, ULONG flags, void** info) {
    doubles::Log(L"netapi32-dc-log.txt", "DsGetDcNameW flags=" + std::to_string(flags));
    *info = nullptr;
    return 1355;   // ERROR_NO_SUCH_DOMAIN
}

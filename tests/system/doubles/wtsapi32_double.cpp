// wtsapi32.dll for the system tests: the terminal services of made-up
// computers. wtsapi32-fixture.txt beside the exe says what each computer has,
// one TAB-separated line each, names in UTF-8:
//   server NAME                          opens, with the sessions listed for it
//   session NAME ID STATE [ERROR]        a session; with ERROR it refuses messages
//   noenum NAME ERROR                    opens, but its sessions cannot be listed
// Any other name does not open (error 1722). Every call goes to
// wtsapi32-log.txt, one JSON object a line, texts as UTF-16LE hex.
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "DoubleFiles.h"

namespace {

struct Session {
    DWORD id;
    int state;
    DWORD refusal;
};

struct Server {
    DWORD enumError = 0;
    std::vector<Session> sessions;
};

// WTS_SESSION_INFOW.
struct SessionInfo {
    DWORD SessionId;
    LPWSTR pWinStationName;
    int State;
};

SRWLOCK guard = SRWLOCK_INIT;
std::map<HANDLE, std::wstring> handles;
std::set<void*> lists;
UINT_PTR nextHandle = 0x1000;

struct Lock {
    Lock() { AcquireSRWLockExclusive(&guard); }
    ~Lock() { ReleaseSRWLockExclusive(&guard); }
};

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::map<std::wstring, Server> Fixture() {
    std::map<std::wstring, Server> servers;
    const std::string text = doubles::ReadFile(L"wtsapi32-fixture.txt");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 2) continue;
        Server& server = servers[Wide(f[1])];
        if (f[0] == "session" && f.size() >= 4) {
            server.sessions.push_back({std::strtoul(f[2].c_str(), nullptr, 10),
                                       std::atoi(f[3].c_str()),
                                       f.size() > 4 ? std::strtoul(f[4].c_str(), nullptr, 10) : 0});
        } else if (f[0] == "noenum" && f.size() >= 3) {
            server.enumError = std::strtoul(f[2].c_str(), nullptr, 10);
        }
    }
    return servers;
}

std::string Number(UINT_PTR n) { return std::to_string(n); }

std::string Text(const wchar_t* text, std::size_t bytes) {
    return "\"" + doubles::Hex(text, bytes) + "\"";
}

std::string NameOf(HANDLE handle) {
    auto open = handles.find(handle);
    if (open == handles.end()) return "null";
    return Text(open->second.c_str(), open->second.size() * sizeof(wchar_t));
}

void Log(const std::string& line) { doubles::Log(L"wtsapi32-log.txt", "{" + line + "}"); }

}  // namespace

extern "C" HANDLE WINAPI WTSOpenServerW(LPWSTR name) {
    Lock lock;
    HANDLE handle = nullptr;
    const std::wstring wanted = name != nullptr ? name : L"";
    if (name != nullptr && Fixture().count(wanted) != 0) {
        handle = reinterpret_cast<HANDLE>(nextHandle++);
        handles[handle] = wanted;
    }
    Log("\"call\":\"WTSOpenServerW\",\"server\":" +
        (name != nullptr ? Text(name, (wanted.size() + 1) * sizeof(wchar_t)) : "null") +
        ",\"handle\":" + Number(reinterpret_cast<UINT_PTR>(handle)));
    if (handle == nullptr) SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return handle;
}

extern "C" void WINAPI WTSCloseServer(HANDLE handle) {
    Lock lock;
    const bool known = handles.erase(handle) != 0;
    Log("\"call\":\"WTSCloseServer\",\"handle\":" + Number(reinterpret_cast<UINT_PTR>(handle)) +
        ",\"known\":" + (known ? "true" : "false"));
}

extern "C" BOOL WINAPI WTSEnumerateSessionsW(HANDLE handle, DWORD reserved, DWORD version,
                                             SessionInfo** list, DWORD* count) {
    Lock lock;
    *list = nullptr;
    *count = 0;
    DWORD error = ERROR_INVALID_HANDLE;
    std::vector<Session> sessions;
    if (auto open = handles.find(handle); open != handles.end()) {
        const Server server = Fixture()[open->second];
        error = server.enumError;
        sessions = server.sessions;
    }
    if (error == 0) {
        auto* made = static_cast<SessionInfo*>(
            LocalAlloc(LPTR, sizeof(SessionInfo) * (sessions.size() + 1)));
        static wchar_t station[] = L"RDP-Tcp";
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            made[i] = {sessions[i].id, station, sessions[i].state};
        }
        lists.insert(made);
        *list = made;
        *count = static_cast<DWORD>(sessions.size());
    }
    Log("\"call\":\"WTSEnumerateSessionsW\",\"handle\":" +
        Number(reinterpret_cast<UINT_PTR>(handle)) + ",\"server\":" + NameOf(handle) +
        ",\"reserved\":" + Number(reserved) + ",\"version\":" + Number(version) +
        ",\"result\":" + (error == 0 ? "1" : "0") + ",\"count\":" + Number(*count));
    if (error != 0) SetLastError(error);
    return error == 0;
}

extern "C" BOOL WINAPI WTSSendMessageW(HANDLE handle, DWORD session, LPWSTR title,
                                       DWORD titleLength, LPWSTR message, DWORD messageLength,
                                       DWORD style, DWORD timeout, DWORD* response, BOOL wait) {
    Lock lock;
    DWORD error = ERROR_INVALID_HANDLE;
    if (auto open = handles.find(handle); open != handles.end()) {
        error = ERROR_FILE_NOT_FOUND;   // no such session
        const Server server = Fixture()[open->second];
        for (const Session& s : server.sessions) {
            if (s.id == session) error = s.refusal;
        }
    }
    // The remote call takes at most 1,024 bytes of each.
    if (error == 0 && (titleLength > 1024 || messageLength > 1024)) {
        error = ERROR_INVALID_PARAMETER;
    }
    if (error == 0) *response = 32001;   // IDASYNC
    Log("\"call\":\"WTSSendMessageW\",\"handle\":" + Number(reinterpret_cast<UINT_PTR>(handle)) +
        ",\"server\":" + NameOf(handle) + ",\"session\":" + Number(session) +
        ",\"title\":" + Text(title, titleLength) + ",\"titleLength\":" + Number(titleLength) +
        ",\"text\":" + Text(message, messageLength) + ",\"textLength\":" + Number(messageLength) +
        ",\"style\":" + Number(style) + ",\"timeout\":" + Number(timeout) +
        ",\"wait\":" + Number(static_cast<UINT_PTR>(wait)) + ",\"result\":" +
        (error == 0 ? "1" : "0") + ",\"response\":" + Number(error == 0 ? 32001 : 0));
    if (error != 0) SetLastError(error);
    return error == 0;
}

extern "C" void WINAPI WTSFreeMemory(void* memory) {
    Lock lock;
    const bool known = lists.erase(memory) != 0;
    if (known) LocalFree(memory);
    Log(std::string("\"call\":\"WTSFreeMemory\",\"known\":") + (known ? "true" : "false"));
}

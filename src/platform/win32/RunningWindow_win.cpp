// One window per session on Windows: a named shared record in Local\ and
// bringing the window that holds it back.
#include <windows.h>

#include "platform/RunningWindow.h"

namespace platform {

namespace {

// The record in the named mapping; a fresh mapping is all zeros.
struct Record {
    volatile LONG state;
    volatile LONG processId;
    volatile LONG window;   // a window handle's significant 32 bits
};

constexpr LONG Starting = 0;
constexpr DWORD NoProcessMs = 500;
constexpr LONG Published = 1;
constexpr LONG Closing = 2;

struct ClaimData {
    HANDLE mapping;
    Record* record;
};

ClaimData* Data(WindowClaim claim) { return reinterpret_cast<ClaimData*>(claim); }

LONG Read(volatile LONG& field) { return InterlockedCompareExchange(&field, 0, 0); }

// The file name of a path, without the folders.
const wchar_t* FileName(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at != L'\0'; ++at) {
        if (*at == L'\\' || *at == L'/') name = at + 1;
    }
    return name;
}

// Whether the process runs an exe of this one's file name.
bool SameProgram(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return false;
    wchar_t theirs[MAX_PATH];
    DWORD size = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, theirs, &size) != 0;
    CloseHandle(process);
    wchar_t ours[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, ours, MAX_PATH);
    return named && length > 0 && length < MAX_PATH &&
           CompareStringOrdinal(FileName(theirs), -1, FileName(ours), -1, TRUE) == CSTR_EQUAL;
}

// Whether window is the holder's own main window.
bool HoldersWindow(HWND window, DWORD processId) {
    DWORD owner = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &owner) == 0 || owner != processId) {
        return false;
    }
    wchar_t name[32];
    return GetClassNameW(window, name, 32) > 0 &&
           CompareStringOrdinal(name, -1, MainWindowClass, -1, FALSE) == CSTR_EQUAL;
}

// Read and write for this process's user alone, so that no other account's
// process of the session can make the record or change it.
struct UserOnly {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    SECURITY_DESCRIPTOR descriptor;
    alignas(DWORD) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    alignas(DWORD) unsigned char acl[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];

    bool Make() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        DWORD size = 0;
        const bool read = GetTokenInformation(token, TokenUser, user, sizeof user, &size) != 0;
        CloseHandle(token);
        if (!read) return false;
        PSID sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
        auto* list = reinterpret_cast<ACL*>(acl);
        if (!InitializeAcl(list, sizeof acl, ACL_REVISION) ||
            !AddAccessAllowedAce(list, ACL_REVISION, FILE_MAP_ALL_ACCESS, sid) ||
            !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE)) {
            return false;
        }
        attributes.lpSecurityDescriptor = &descriptor;
        return true;
    }
};

// Whether the process has ended, waiting for that at most waitMs.
bool Ended(DWORD processId, DWORD waitMs) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

Claim ClaimWindow(const std::u16string& name, WindowClaim& claim) {
    claim = 0;
    const std::u16string path = u"Local\\" + name;
    UserOnly security;
    if (!security.Make()) return Claim::Failed;
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, &security.attributes, PAGE_READWRITE, 0,
                           sizeof(Record), reinterpret_cast<const wchar_t*>(path.c_str()));
    if (mapping == nullptr) return Claim::Failed;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Record));
    if (view == nullptr) {
        CloseHandle(mapping);
        return Claim::Failed;
    }
    auto* record = static_cast<Record*>(view);
    if (!existed) InterlockedExchange(&record->processId, static_cast<LONG>(GetCurrentProcessId()));
    claim = reinterpret_cast<WindowClaim>(new ClaimData{mapping, record});
    return existed ? Claim::HeldElsewhere : Claim::Mine;
}

void PublishWindow(WindowClaim claim, std::uintptr_t window) {
    if (claim == 0) return;
    Record* record = Data(claim)->record;
    if (window == 0) {
        InterlockedExchange(&record->state, Closing);
        return;
    }
    InterlockedExchange(&record->window, static_cast<LONG>(window));
    InterlockedExchange(&record->state, Published);
}

BringBack BringBackWindow(WindowClaim claim, std::uint32_t timeoutMs) {
    if (claim == 0) return BringBack::Gone;
    Record* record = Data(claim)->record;
    const DWORD start = GetTickCount();
    for (;;) {
        const LONG state = Read(record->state);
        const DWORD processId = static_cast<DWORD>(Read(record->processId));
        const DWORD waited = GetTickCount() - start;
        const DWORD left = waited < timeoutMs ? timeoutMs - waited : 0;
        if (processId != 0 && !SameProgram(processId)) {
            return Ended(processId, 0) ? BringBack::Gone : BringBack::NoWindow;
        }
        if (state == Published) {
            const HWND window = reinterpret_cast<HWND>(
                static_cast<ULONG_PTR>(static_cast<ULONG>(Read(record->window))));
            if (!HoldersWindow(window, processId)) return BringBack::NoWindow;
            AllowSetForegroundWindow(processId);
            return PostMessageW(window, BringBackMessage(), 0, 0) ? BringBack::Asked
                                                                  : BringBack::Gone;
        }
        if (state == Closing) {
            return Ended(processId, left) ? BringBack::Gone : BringBack::NoWindow;
        }
        // Still starting; the holder may also have ended before it had a window.
        // A holder writes its process at once: a record without one for long
        // was made by something else.
        if (processId != 0 && Ended(processId, 0)) return BringBack::Gone;
        if (left == 0 || (processId == 0 && waited > NoProcessMs)) return BringBack::NoWindow;
        Sleep(left < 20 ? left : 20);
    }
}

void ReleaseWindowClaim(WindowClaim claim) {
    if (claim == 0) return;
    ClaimData* data = Data(claim);
    UnmapViewOfFile(data->record);
    CloseHandle(data->mapping);
    delete data;
}

const wchar_t MainWindowClass[] = L"PellwynMain";

std::uint32_t BringBackMessage() {
    static const UINT message = RegisterWindowMessageW(L"Pellwyn.BringBack");
    return message;
}

}  // namespace platform

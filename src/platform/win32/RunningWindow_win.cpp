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
constexpr LONG Published = 1;
constexpr LONG Closing = 2;

struct ClaimData {
    HANDLE mapping;
    Record* record;
};

ClaimData* Data(WindowClaim claim) { return reinterpret_cast<ClaimData*>(claim); }

LONG Read(volatile LONG& field) { return InterlockedCompareExchange(&field, 0, 0); }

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
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Record),
                           reinterpret_cast<const wchar_t*>(path.c_str()));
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
        if (state == Published) {
            const HWND window = reinterpret_cast<HWND>(
                static_cast<ULONG_PTR>(static_cast<ULONG>(Read(record->window))));
            AllowSetForegroundWindow(processId);
            return PostMessageW(window, BringBackMessage(), 0, 0) ? BringBack::Asked
                                                                  : BringBack::Gone;
        }
        if (state == Closing) {
            return Ended(processId, left) ? BringBack::Gone : BringBack::NoWindow;
        }
        // Still starting; the holder may also have ended before it had a window.
        if (processId != 0 && Ended(processId, 0)) return BringBack::Gone;
        if (left == 0) return BringBack::NoWindow;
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

std::uint32_t BringBackMessage() {
    static const UINT message = RegisterWindowMessageW(L"Pellwyn.BringBack");
    return message;
}

}  // namespace platform

// What the DLL doubles of the system tests share: the fixture and the log
// they keep beside the program that loaded them.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace doubles {

// The path of name in the folder of the running exe.
inline std::wstring BesideExe(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    const std::size_t slash = folder.find_last_of(L"\\/");
    folder.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return folder + name;
}

inline std::string ReadFile(const wchar_t* name) {
    std::string text;
    FILE* file = _wfopen(BesideExe(name).c_str(), L"rb");
    if (file == nullptr) return text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}

inline bool FileExists(const wchar_t* name) {
    return GetFileAttributesW(BesideExe(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Appends one line to the log, flushed at once so a test reads it right away.
inline void Log(const wchar_t* name, const std::string& line) {
    FILE* file = _wfopen(BesideExe(name).c_str(), L"ab");
    if (file == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

// A log kept open and appended to a whole line at a time, for calls that come
// from many threads at once: opening and closing the file for every line makes
// them queue behind each other (under Wine each is a trip to the wineserver).
// A log the test emptied is appended to from its start; one it removed is made
// anew. Lines go out at once so a test reads them right away.
class OpenLog {
public:
    explicit OpenLog(const wchar_t* name) : name_(name) {}

    void Write(std::string line) {
        line += '\n';
        AcquireSRWLockExclusive(&guard_);
        if (file_ != INVALID_HANDLE_VALUE && Removed()) {
            CloseHandle(file_);
            file_ = INVALID_HANDLE_VALUE;
        }
        if (file_ == INVALID_HANDLE_VALUE) {
            // Appending only: every write lands at the end, wherever that is now.
            file_ = CreateFileW(BesideExe(name_).c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        DWORD written = 0;
        if (file_ != INVALID_HANDLE_VALUE)
            WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ReleaseSRWLockExclusive(&guard_);
    }

private:
    // The name no longer leads to the open file. (Only what the file itself
    // says: under Wine a fuller answer costs a trip to the wineserver.)
    bool Removed() const {
        FILE_STANDARD_INFO info;
        return !GetFileInformationByHandleEx(file_, FileStandardInfo, &info, sizeof info) ||
               info.NumberOfLinks == 0 || info.DeletePending;
    }

    const wchar_t* name_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    SRWLOCK guard_ = SRWLOCK_INIT;
};

inline std::string Hex(const void* data, std::size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

}  // namespace doubles

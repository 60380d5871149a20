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

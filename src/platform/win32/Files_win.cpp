// Reading a file whole on Windows, shared with writers as Notepad leaves it.
#include <windows.h>

#include "platform/Files.h"

namespace platform {

FileRead ReadWholeFile(const std::u16string& path, std::size_t most, std::string& bytes) {
    bytes.clear();
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileRead::Failed;
    FileRead result = FileRead::Read;
    char block[2048];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block, sizeof block, &got, nullptr)) {
            result = FileRead::Failed;
            break;
        }
        if (got == 0) break;
        bytes.append(block, got);
        if (bytes.size() > most) {
            bytes.resize(most + 1);
            result = FileRead::TooLong;
            break;
        }
    }
    CloseHandle(file);
    return result;
}

}  // namespace platform

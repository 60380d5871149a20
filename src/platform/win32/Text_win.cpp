// Code-page conversion and case folding on Windows.
#include <windows.h>

#include "platform/Text.h"
#include "platform/win32/Text_win.h"

namespace platform {

namespace win32 {

// One return path each, so the string is built in place of the result.

std::u16string FromCodePage(UINT codePage, std::string_view bytes) {
    const int length = static_cast<int>(bytes.size());
    const int n =
        length > 0 ? MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0) : 0;
    std::u16string text(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0) {
        MultiByteToWideChar(codePage, 0, bytes.data(), length,
                            reinterpret_cast<wchar_t*>(text.data()), n);
    }
    return text;
}

std::string ToCodePage(UINT codePage, std::u16string_view text) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int n = length > 0 ? WideCharToMultiByte(codePage, 0, wide, length, nullptr, 0, nullptr,
                                                   nullptr)
                             : 0;
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, wide, length, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

}  // namespace win32

std::u16string FromAnsi(std::string_view bytes) { return win32::FromCodePage(CP_ACP, bytes); }

std::string ToAnsi(std::u16string_view text) { return win32::ToCodePage(CP_ACP, text); }

char16_t FoldCase(char16_t letter) {
    CharUpperBuffW(reinterpret_cast<wchar_t*>(&letter), 1);
    return letter;
}

}  // namespace platform

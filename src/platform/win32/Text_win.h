// Text in a given code page, for the realisations that need another than ANSI.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win32 {

std::u16string FromCodePage(UINT codePage, std::string_view bytes);
std::string ToCodePage(UINT codePage, std::u16string_view text);

}  // namespace platform::win32

// The exe's path and base name from its module.
#include <windows.h>

#include "platform/ExeName.h"

namespace platform {

std::u16string ExePath() {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                           static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path = std::u16string(path.size() * 2, u'\0');
    }
    return path;
}

std::u16string ExeBaseName() {
    const std::u16string path = ExePath();
    // The name after the last separator, up to its last dot.
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != u'\\' && path[start - 1] != u'/') --start;
    std::size_t end = path.size();
    for (std::size_t i = start; i < path.size(); ++i) {
        if (path[i] == u'.') end = i;
    }
    return path.substr(start, end - start);
}

}  // namespace platform

// The exe's own name (kernel32). The settings' key and the one-window record
// are named for it, so a renamed copy keeps its own.
#pragma once

#include <string>

namespace platform {

// The exe's full path, as the loader found it.
std::u16string ExePath();

// The exe's file name without its folder and its last extension: "pellwyn".
std::u16string ExeBaseName();

}  // namespace platform

// Files in memory, for the unit tests: what each path holds, and which
// cannot be read.
#pragma once

#include <map>
#include <string>

namespace doubles {

// By path as the program names it; a path missing here cannot be opened.
std::map<std::u16string, std::string>& Files();

}  // namespace doubles

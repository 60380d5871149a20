// Files (kernel32): a small file read whole, such as a list of computers a
// start from a script names.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class FileRead { Read, TooLong, Failed };
// The bytes of the file at path (relative to the current folder, or whole):
// Read with all of them; TooLong, after reading no more than most + 1 bytes,
// when it holds more than most; Failed when it cannot be opened or read.
FileRead ReadWholeFile(const std::u16string& path, std::size_t most, std::string& bytes);

}  // namespace platform

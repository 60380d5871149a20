// Files in memory.
#include "FilesDouble.h"

#include "platform/Files.h"

namespace doubles {

std::map<std::u16string, std::string>& Files() {
    static std::map<std::u16string, std::string> files;
    return files;
}

}  // namespace doubles

namespace platform {

FileRead ReadWholeFile(const std::u16string& path, std::size_t most, std::string& bytes) {
    bytes.clear();
    const auto found = doubles::Files().find(path);
    if (found == doubles::Files().end()) return FileRead::Failed;
    bytes = found->second.substr(0, most + 1);
    return found->second.size() > most ? FileRead::TooLong : FileRead::Read;
}

}  // namespace platform

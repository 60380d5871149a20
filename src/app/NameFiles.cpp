// Reading the computers of /to:@FILE from their files.
#include "app/NameFiles.h"

#include "app/ComputerNames.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

std::u16string_view Trimmed(std::u16string_view line) {
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

std::vector<std::u16string> NamesInFile(std::string_view bytes, LegacyDecoder legacy) {
    const std::u16string text = DecodeInput(bytes, legacy);
    std::vector<std::u16string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string_view line = Trimmed(std::u16string_view(text).substr(start, end - start));
        if (line.size() >= 2 && line[0] == u'\\' && line[1] == u'\\') line.remove_prefix(2);
        if (!line.empty() && line[0] != u';' && line[0] != u'#') names.emplace_back(line);
        start = end + 1;
    }
    return names;
}

void TakeNameFiles(ScriptCommand& command) {
    if (command.kind != StartKind::Send) return;
    DistinctNames names;
    for (const std::u16string& name : command.names) {
        if (name.empty() || name[0] != u'@') {
            names.Add(name);
            continue;
        }
        const std::u16string path = name.substr(1);
        std::string bytes;
        const platform::FileRead read = platform::ReadWholeFile(path, MostListBytes, bytes);
        if (read != platform::FileRead::Read) {
            command = WrongCommand(
                (read == platform::FileRead::TooLong ? u"Файл со списком компьютеров больше 1 МБ: \""
                                                     : u"Не удалось прочитать файл со списком компьютеров \"") +
                path + u"\".");
            return;
        }
        for (const std::u16string& listed : NamesInFile(bytes, &platform::FromAnsi)) {
            names.Add(listed);
        }
    }
    command.names = names.Take();
}

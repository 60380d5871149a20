// Reading the computers of /to:@FILE from their files.
#include "app/NameFiles.h"

#include "network/ComputerNames.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

std::u16string_view Trimmed(std::u16string_view line) {
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    return line;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

std::u16string FileText(std::string_view bytes, LegacyDecoder legacy) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return DecodeInputAs(Utf8CodePage, bytes.substr(3), nullptr);
    if (StartsWith(bytes, "\xFF\xFE")) return DecodeInputAs(Utf16LeCodePage, bytes.substr(2), nullptr);
    if (StartsWith(bytes, "\xFE\xFF")) return DecodeInputAs(Utf16BeCodePage, bytes.substr(2), nullptr);
    std::u16string text = DecodeInputAs(Utf8CodePage, bytes, nullptr);
    // What is not UTF-8 comes back with U+FFFD in place of its bytes.
    if (text.find(u'\uFFFD') != std::u16string::npos && legacy != nullptr) return legacy(bytes);
    return text;
}

}  // namespace

std::vector<std::u16string> NamesInFile(std::string_view bytes, LegacyDecoder legacy) {
    const std::u16string text = FileText(bytes, legacy);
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

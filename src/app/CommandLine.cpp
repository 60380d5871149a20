// Reading a start's command line: its /to: options, its text, its mistakes;
// and the usage text.
#include "app/CommandLine.h"

#include <iterator>

#include "network/ComputerNames.h"

// The console's code page may lack typographic quotes and dashes, so the
// texts printed there keep to plain ones.
const char16_t NoTextMistake[] =
    u"Нет текста сообщения: его нет ни после ключей, ни на стандартном вводе.";
const char16_t TooLongMistake[] = u"Текст сообщения длиннее 65 000 знаков.";
const char16_t InputFailedMistake[] = u"Не удалось прочитать стандартный ввод.";
const char16_t UsageHint[] = u"Справка: pellwyn.exe /?";

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::size_t SkipBlanks(std::u16string_view line, std::size_t at) {
    while (at < line.size() && Blank(line[at])) ++at;
    return at;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithOption(std::u16string_view word, std::u16string_view option) {
    if (word.size() < option.size()) return false;
    for (std::size_t i = 0; i < option.size(); ++i) {
        if (Lower(word[i]) != option[i]) return false;
    }
    return true;
}

bool SamePath(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && FoldName(a) == FoldName(b);
}

// Where the program's part of the line ends: the exe's own path, quoted or
// not, when the line starts with it; else a quoted first word up to its
// closing quote, or an unquoted one up to the first blank.
std::size_t ProgramEnd(std::u16string_view line, std::u16string_view modulePath) {
    std::u16string_view withoutExe = modulePath;
    if (StartsWithOption(withoutExe.substr(withoutExe.size() < 4 ? 0 : withoutExe.size() - 4),
                         u".exe")) {
        withoutExe.remove_suffix(4);
    }
    for (std::u16string_view path : {modulePath, withoutExe}) {
        if (path.empty()) continue;
        const std::size_t n = path.size();
        if (line.size() >= n + 2 && line[0] == u'"' && line[n + 1] == u'"' &&
            SamePath(line.substr(1, n), path)) {
            return n + 2;
        }
        if (line.size() >= n && SamePath(line.substr(0, n), path) &&
            (line.size() == n || Blank(line[n]))) {
            return n;
        }
    }
    if (!line.empty() && line[0] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        return close == npos ? line.size() : close + 1;
    }
    std::size_t at = 0;
    while (at < line.size() && !Blank(line[at])) ++at;
    return at;
}

// Reads from at as CommandLineToArgvW reads a word: 2n backslashes and a quote
// are n backslashes and a quote that opens or closes, 2n + 1 backslashes and
// a quote are n backslashes and the quote itself, other backslashes stay, and
// "" inside quotes is one quote. A blank outside quotes ends the word, or,
// with keepBlanks, stays in it. False when a quote is left open.
bool ReadWord(std::u16string_view line, std::size_t& at, bool keepBlanks, std::u16string& word) {
    bool quoted = false;
    std::size_t backslashes = 0;
    for (; at < line.size(); ++at) {
        const char16_t c = line[at];
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            word.append(backslashes / 2, u'\\');
            if (backslashes % 2 != 0) {
                word += u'"';
            } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                word += u'"';
                ++at;
            } else {
                quoted = !quoted;
            }
            backslashes = 0;
            continue;
        }
        word.append(backslashes, u'\\');
        backslashes = 0;
        if (!quoted && !keepBlanks && Blank(c)) break;
        word += c;
    }
    word.append(backslashes, u'\\');
    return !quoted;
}

std::u16string_view Trimmed(std::u16string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && Blank(text[start])) ++start;
    while (end > start && Blank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// The names of one /to: option; false when one of them is empty.
bool AddNames(ScriptCommand& command, DistinctNames& names, std::u16string_view list) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(u',', start);
        std::u16string_view name =
            Trimmed(list.substr(start, comma == npos ? npos : comma - start));
        if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') name.remove_prefix(2);
        if (name.empty()) return false;
        if (name == u"*") {
            command.everyComputer = true;
        } else {
            names.Add(name);
        }
        if (comma == npos) return true;
        start = comma + 1;
    }
}

// The code page of /cp:: a number from 1 to 65535, or utf-8; 0 when it is neither.
std::uint32_t CodePageNamed(std::u16string_view value) {
    if (value.size() == 5 && StartsWithOption(value, u"utf-8")) return 65001;
    if (value.empty() || value.size() > 5) return 0;
    std::uint32_t number = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9') return 0;
        number = number * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    return number <= 65535 ? number : 0;
}

// A quoted word counts as an option only when it is one of the program's;
// otherwise it starts the text, as a text starting with "/" is written.
bool IsOption(std::u16string_view raw, std::u16string_view word) {
    if (!raw.empty() && raw[0] == u'/') return true;
    return !raw.empty() && raw[0] == u'"' &&
           (word == u"/?" || StartsWithOption(word, u"/to:") || StartsWithOption(word, u"/cp:"));
}

const char16_t OpenQuoteMistake[] =
    u"Кавычка в командной строке не закрыта: текст в кавычках должен кончаться кавычкой.";

}  // namespace

const char16_t UnsureInputMistake[] =
    u"Не удалось понять, в какой кодировке стандартный ввод; укажите её ключом /cp: "
    u"(/cp:1251, /cp:866 или /cp:utf-8).";
const char16_t UnknownCodePageMistake[] = u"Такой кодовой страницы в системе нет.";

ScriptCommand ParseCommandLine(std::u16string_view commandLine, std::u16string_view modulePath) {
    std::size_t at = SkipBlanks(commandLine, ProgramEnd(commandLine, modulePath));
    ScriptCommand command;

    bool usage = false;
    bool any = false;
    std::u16string mistake;
    DistinctNames names;
    while (at < commandLine.size()) {
        std::size_t end = at;
        std::u16string option;
        const bool closed = ReadWord(commandLine, end, false, option);
        if (!IsOption(commandLine.substr(at, end - at), option)) break;
        any = true;
        at = SkipBlanks(commandLine, end);
        if (!closed) {
            if (mistake.empty()) mistake = OpenQuoteMistake;
        } else if (option == u"/?") {
            usage = true;
        } else if (StartsWithOption(option, u"/to:")) {
            if (!AddNames(command, names, std::u16string_view(option).substr(4)) && mistake.empty()) {
                mistake = u"Пустое имя компьютера в ключе \"" + option + u"\".";
            }
        } else if (StartsWithOption(option, u"/cp:")) {
            command.codePage = CodePageNamed(std::u16string_view(option).substr(4));
            if (command.codePage == 0 && mistake.empty()) {
                mistake = u"Неизвестная кодировка в ключе \"" + option +
                          u"\": нужен номер кодовой страницы или utf-8.";
            }
        } else if (mistake.empty()) {
            mistake = u"Неизвестный ключ \"" + option +
                      u"\". Текст, который начинается с \"/\", заключите в кавычки.";
        }
    }
    if (!any) return command;
    if (usage) {
        ScriptCommand help;
        help.kind = StartKind::Usage;
        return help;
    }
    if (!mistake.empty()) return WrongCommand(std::move(mistake));
    command.names = names.Take();
    if (command.names.empty() && !command.everyComputer) {
        return WrongCommand(u"Не указаны получатели: нужен ключ /to:ИМЯ или /to:*.");
    }
    command.kind = StartKind::Send;
    const std::u16string_view rest = Trimmed(commandLine.substr(at));
    if (rest.empty()) {
        command.textFromInput = true;
        return command;
    }
    std::size_t from = 0;
    if (!ReadWord(rest, from, true, command.text)) return WrongCommand(OpenQuoteMistake);
    CheckText(command);
    return command;
}

ScriptCommand WrongCommand(std::u16string mistake) {
    ScriptCommand wrong;
    wrong.kind = StartKind::Wrong;
    wrong.mistake = std::move(mistake);
    return wrong;
}

void CheckText(ScriptCommand& command) {
    if (command.kind != StartKind::Send) return;
    if (command.text.empty()) {
        command = WrongCommand(u"Текст сообщения пуст.");
    } else if (command.text.size() > MostTextUnits) {
        command = WrongCommand(TooLongMistake);
    }
}

namespace {

// The usage: each heading on a line of its own, and under it its explanation,
// in lines for an 80-column console; a box makes each heading and its
// explanation one paragraph, which it wraps between words itself. "65 000" with a no-break space, so that no line ends between
// its groups.
struct UsageEntry {
    const char16_t* heading;
    const char16_t* lines[4];
};

const UsageEntry Usage[] = {
    {u"Pellwyn: отправка сообщения на компьютеры сети.", {}},
    {u"", {}},
    {u"pellwyn.exe", {u"окно программы."}},
    {u"pellwyn.exe /to:ИМЯ[,ИМЯ...] [/cp:КОДИРОВКА] [текст]", {u"отправка без окна."}},
    {u"", {}},
    {u"/to:ИМЯ,ИМЯ", {u"имена компьютеров через запятую; ключ можно повторять."}},
    {u"/to:*", {u"все компьютеры, которые показало бы окно."}},
    {u"/to:@ФАЙЛ", {u"компьютеры из текстового файла, по одному в строке."}},
    {u"текст",
     {u"всё после ключей, не длиннее 65\u00A0000 знаков; в кавычках, если начинается",
      u"с \"/\" или содержит & | < > ^. Без текста читается со стандартного ввода",
      u"без последнего перевода строки: UTF-8, UTF-16 с меткой, кодировка Windows",
      u"или консоли (1251 или 866 в русской Windows)."}},
    {u"/cp:КОДИРОВКА",
     {u"в какой кодировке стандартный ввод: номер кодовой страницы (1251, 866)",
      u"или utf-8; нужен, когда программа не может понять это сама."}},
    {u"/?", {u"эта справка."}},
    {u"", {}},
    {u"Код завершения:", {}},
    {u"0 - сообщение получили все компьютеры (и после /?);", {}},
    {u"1 - хотя бы один не получил, или не найдено ни одного;", {}},
    {u"2 - ошибка в командной строке: ничего не отправлено.", {}},
};

constexpr char16_t UsageIndent[] = u"    ";

}  // namespace

std::vector<std::u16string> UsageLines() {
    std::vector<std::u16string> lines;
    for (const UsageEntry& entry : Usage) {
        lines.emplace_back(entry.heading);
        for (const char16_t* line : entry.lines) {
            if (line != nullptr) lines.push_back(UsageIndent + std::u16string(line));
        }
    }
    return lines;
}

std::u16string UsageBoxText() {
    std::u16string text;
    for (const UsageEntry& entry : Usage) {
        text.append(entry.heading);
        for (const char16_t* line : entry.lines) {
            if (line == nullptr) break;
            text.append(line == entry.lines[0] ? u" \u2014 " : u" ").append(line);
        }
        text += u"\r\n";
    }
    return text;
}

std::vector<std::u16string> Recipients(const ScriptCommand& command,
                                       const std::vector<std::u16string>& listed) {
    DistinctNames names;
    for (const std::u16string& name : command.names) names.Add(name);
    if (command.everyComputer) {
        for (const std::u16string& name : listed) {
            if (!name.empty()) names.Add(name);
        }
    }
    return names.Take();
}

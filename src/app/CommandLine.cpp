// Reading a start's command line: its /to: options, its text, its mistakes;
// and the usage text.
#include "app/CommandLine.h"

#include <iterator>

#include "app/ComputerNames.h"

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

// Where the word at start ends: the first blank outside quotes. Its text
// without the quotes goes to word.
std::size_t WordEnd(std::u16string_view line, std::size_t start, std::u16string& word) {
    bool quoted = false;
    std::size_t at = start;
    for (; at < line.size() && (quoted || !Blank(line[at])); ++at) {
        if (line[at] == u'"') {
            quoted = !quoted;
        } else {
            word += line[at];
        }
    }
    return at;
}

bool StartsWithTo(std::u16string_view word) {
    return word.size() >= 4 && word[0] == u'/' && (word[1] == u't' || word[1] == u'T') &&
           (word[2] == u'o' || word[2] == u'O') && word[3] == u':';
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

// The text as written; one pair of quotes around all of it is dropped.
std::u16string MessageText(std::u16string_view rest) {
    if (rest.size() >= 2 && rest.front() == u'"' && rest.back() == u'"' &&
        rest.find(u'"', 1) == rest.size() - 1) {
        rest = rest.substr(1, rest.size() - 2);
    }
    return std::u16string(rest);
}

}  // namespace

ScriptCommand ParseCommandLine(std::u16string_view commandLine) {
    std::u16string program;
    std::size_t at = SkipBlanks(commandLine, WordEnd(commandLine, 0, program));
    ScriptCommand command;
    if (at == commandLine.size()) return command;

    bool usage = false;
    std::u16string mistake;
    DistinctNames names;
    while (at < commandLine.size() && commandLine[at] == u'/') {
        std::u16string option;
        at = SkipBlanks(commandLine, WordEnd(commandLine, at, option));
        if (option == u"/?") {
            usage = true;
        } else if (StartsWithTo(option)) {
            if (!AddNames(command, names, std::u16string_view(option).substr(4)) && mistake.empty()) {
                mistake = u"Пустое имя компьютера в ключе \"" + option + u"\".";
            }
        } else if (mistake.empty()) {
            mistake = u"Неизвестный ключ \"" + option +
                      u"\". Текст, который начинается с \"/\", заключите в кавычки.";
        }
    }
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
    command.text = MessageText(rest);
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

// The usage, in lines for an 80-column console; "65 000" with a no-break
// space, so that no line ends between its groups.
const char16_t* const Usage[] = {
    u"Pellwyn: отправка сообщения на компьютеры сети.",
    u"",
    u"  pellwyn.exe                                окно программы",
    u"  pellwyn.exe /to:ИМЯ[,ИМЯ...] [...] [текст]  отправка без окна",
    u"",
    u"  /to:ИМЯ,ИМЯ  имена компьютеров через запятую; ключ можно повторять.",
    u"  /to:*        все компьютеры, которые показало бы окно.",
    u"  /to:@ФАЙЛ    компьютеры из текстового файла, по одному в строке.",
    u"  текст        всё после ключей, не длиннее 65\u00A0000 знаков; в кавычках, если",
    u"               начинается с \"/\" или содержит & | < > ^. Без текста он читается",
    u"               со стандартного ввода (UTF-8, UTF-16 с меткой или кодовая",
    u"               страница консоли) без последнего перевода строки.",
    u"  /?           эта справка.",
    u"",
    u"Код завершения:",
    u"  0  сообщение получили все компьютеры;",
    u"  1  хотя бы один не получил, или не найдено ни одного;",
    u"  2  ошибка в командной строке: ничего не отправлено.",
};

std::vector<std::u16string> UsageLines() { return {std::begin(Usage), std::end(Usage)}; }

std::u16string UsageBoxText() {
    std::u16string text;
    for (const char16_t* line : Usage) text.append(line).append(u"\r\n");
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

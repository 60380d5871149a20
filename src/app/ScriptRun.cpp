// A start from a script on its console: the command read, the usage and
// mistakes printed, the outcome of its send reported, its exit code.
#include "app/ScriptRun.h"

#include "platform/Console.h"
#include "app/InputText.h"
#include "app/NameFiles.h"
#include "ui/Toolkit.h"

namespace {

void PrintLines(const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) {
        if (!platform::WriteLine(line)) return;
    }
}

void ShowUsage() {
    const std::vector<std::u16string> lines = UsageLines();
    if (platform::WriteLine(lines.front())) {
        PrintLines(std::vector<std::u16string>(lines.begin() + 1, lines.end()));
        return;
    }
    platform::ShowInformation(ui::AppTitle(), UsageBoxText());
}

void PrintMistake(const std::u16string& mistake) {
    if (platform::WriteErrorLine(mistake)) platform::WriteErrorLine(UsageHint);
}

void TakeStandardInput(ScriptCommand& command) {
    if (command.codePage != 0 && command.codePage != Utf8CodePage &&
        command.codePage != Utf16LeCodePage && command.codePage != Utf16BeCodePage &&
        !platform::KnownCodePage(command.codePage)) {
        command = WrongCommand(UnknownCodePageMistake);
        return;
    }
    std::string bytes;
    switch (platform::ReadStandardInput(MostInputBytes, bytes)) {
    case platform::InputRead::NotRedirected:
        command = WrongCommand(NoTextMistake);
        return;
    case platform::InputRead::TooLong:
        command = WrongCommand(TooLongMistake);
        return;
    case platform::InputRead::Failed:
        command = WrongCommand(InputFailedMistake);
        return;
    case platform::InputRead::Read:
        break;
    }
    if (command.codePage != 0) {
        command.text = DecodeInputAs(command.codePage, bytes, &platform::FromCodePage);
    } else if (!DecodeInput(bytes,
                            {platform::AnsiCodePage(), platform::ConsoleCodePage(),
                             &platform::FromCodePage},
                            command.text)) {
        command = WrongCommand(UnsureInputMistake);
        return;
    }
    DropFinalBreak(command.text);
    CheckText(command);
}

}  // namespace

ScriptCommand ReadScriptCommand(std::u16string_view commandLine,
                                std::u16string_view modulePath) {
    ScriptCommand command = ParseCommandLine(commandLine, modulePath);
    if (command.kind == StartKind::Window) return command;
    platform::AttachParentConsole();
    TakeNameFiles(command);
    if (command.kind == StartKind::Send && command.textFromInput) TakeStandardInput(command);
    if (command.kind == StartKind::Usage) ShowUsage();
    if (command.kind == StartKind::Wrong) PrintMistake(command.mistake);
    return command;
}

int ExitCodeWithoutSending(const ScriptCommand& command) {
    return command.kind == StartKind::Usage ? ExitDelivered : ExitWrongCommand;
}

int DeliveryExitCode(const SendOutcome& outcome) {
    return outcome.Sent > 0 && outcome.Delivered == outcome.Sent ? ExitDelivered : ExitNotDelivered;
}

int ReportDelivery(const SendOutcome& outcome) {
    PrintLines(DeliveryReport(outcome));
    return DeliveryExitCode(outcome);
}

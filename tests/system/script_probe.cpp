// A start from a script as pellwyn.exe will make it, with a stand-in for the
// network: it reads its command line and standard input, "delivers" to every
// recipient except those whose name starts with FAIL, prints the report and
// exits with its code. The text it delivered goes, as UTF-16 LE, to
// delivered.bin in the current folder; /to:* stands for LISTED-1 and ЗАЛ.
// Without arguments it exits with 100, as the window would open.
#include <windows.h>

#include <string>
#include <vector>

#include "network/ComputerNames.h"
#include "app/ScriptRun.h"
#include "ui/Toolkit.h"

const char16_t* ui::AppTitle() { return u"Pellwyn"; }

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const ScriptCommand command =
        ReadScriptCommand(reinterpret_cast<const char16_t*>(GetCommandLineW()));
    if (command.kind == StartKind::Window) return 100;
    if (command.kind != StartKind::Send) return ExitCodeWithoutSending(command);

    const HANDLE file = CreateFileW(L"delivered.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, command.text.data(), static_cast<DWORD>(command.text.size() * 2), &written,
              nullptr);
    CloseHandle(file);

    const std::vector<std::u16string> names = Recipients(command, {u"LISTED-1", u"ЗАЛ"});
    SendOutcome outcome;
    for (const std::u16string& name : names) {
        SendToComputer(outcome, name, name.rfind(u"FAIL", 0) != 0);
    }
    return ReportDelivery(outcome);
}

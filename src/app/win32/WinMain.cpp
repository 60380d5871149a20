// wWinMain: a start from a script, or the one window of the session with its
// message loop.
#include <windows.h>
#include <commctrl.h>

#include "app/Form1.h"
#include "app/OneWindow.h"
#include "app/ScriptRun.h"
#include "app/ScriptSend.h"
#include "platform/ExeName.h"

// With arguments, a start from a script: the usage, a mistake, or a send, all
// without the window. Without, the window, unless this session has it already.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const ScriptCommand command =
        ReadScriptCommand(reinterpret_cast<const char16_t*>(GetCommandLineW()), platform::ExePath());
    switch (command.kind) {
    case StartKind::Usage:
    case StartKind::Wrong:
        return ExitCodeWithoutSending(command);
    case StartKind::Send:
        return SendFromScript(command);
    case StartKind::Window:
        break;
    }
    platform::WindowClaim claim = 0;
    if (!OpenOneWindow(platform::ExeBaseName(), claim)) return 0;
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    {
        Form1 form;
        platform::PublishWindow(claim, static_cast<std::uintptr_t>(form.window.Handle()));
        form.window.Closing = [claim] { platform::PublishWindow(claim, 0); };
        form.window.Run();
        platform::PublishWindow(claim, 0);
    }
    platform::ReleaseWindowClaim(claim);
    return 0;
}

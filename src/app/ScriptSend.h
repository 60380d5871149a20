// A send from a script: no window, no tray icon, nothing written to the registry.
#pragma once

#include "app/CommandLine.h"

// Sends the command's text to its computers as the window would, prints the
// outcome on the console it was started from, and answers the exit code.
int SendFromScript(const ScriptCommand& command);

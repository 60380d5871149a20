// Moving the main window between shown and hidden in the tray.
#pragma once

struct Form1;

void HideToTray(Form1& form);
void ShowFromTray(Form1& form);
// The part of the Resize handler that hides a minimised window.
void HideMinimised(Form1& form);

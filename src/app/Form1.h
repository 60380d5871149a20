// The program's one window, its controls and its controller.
#pragma once

#include "app/MainWindowState.h"
#include "network/ComputerList.h"
#include "network/NetworkEnumeration.h"
#include "tray/TrayIcon.h"
#include "ui/Toolkit.h"

// Indices of the Command1 group.
enum CommandIndex { CmdSend = 0, CmdMinimise = 1, CmdClear = 2, CmdRefresh = 3 };

struct Form1 {
    Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    ui::Window window;
    ui::TextBox Text1;
    ui::ButtonGroup Command1;
    ui::Label Label1;
    ui::Label Label3;
    ui::CheckList List1;
    ui::Menu MnuTray;
    ui::MenuItem MnuTrayShow;
    ui::MenuItem MnuTrayHide;
    ui::MenuItem MnuTray1;
    ui::MenuItem MnuTrayExit;
    ui::Menu MnuList;
    ui::MenuItem MnuListCheckAll;
    ui::MenuItem MnuListUncheckAll;

    MainWindowState state;
    NetworkRecords network;
    TrayRecords tray;
    SearchRecords search;
};

void FormLoad(Form1& form);
void CommandClick(Form1& form, int index);
void FormUnload(Form1& form);
void FocusTextIfVisible(Form1& form);

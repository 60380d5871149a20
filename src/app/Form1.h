// The program's one window, its controls and its controller, with the
// procedures that coordinate them. Each concern's own work is a unit of its
// folder that takes its inputs and returns its result; the procedures below,
// in the files of src/app/ by concern, gather the inputs from the controls
// and apply the results.
#pragma once

#include "network/ComputerNames.h"
#include "app/MainWindowState.h"
#include "app/WindowLayout.h"
#include "network/ComputerSources.h"
#include "network/NetworkEnumeration.h"
#include "tray/TrayIcon.h"
#include "ui/Toolkit.h"

// The window's controls, the toolkit's default font aside, and its boxes.
inline constexpr ui::Font ControlFont{u"MS Sans Serif", 9.75f, 204};

// The computers List1 lists whatever the sources find (NamedComputers), and
// their names, each once whatever its case, that the sources' names yield to.
struct NamedRecords {
    std::vector<NamedComputer> computers;
    DistinctNames names;
};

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
    ui::MenuItem MnuList1;
    ui::MenuItem MnuListAdd;
    ui::MenuItem MnuListRemove;

    MainWindowState state;
    NetworkRecords network;
    TrayRecords tray;
    SearchRecords search;
    NamedRecords named;
};

// Form1.cpp: start-up, the command dispatch and shut-down.
void FormLoad(Form1& form);
void CommandClick(Form1& form, int index);
void FormUnload(Form1& form);
void FocusTextIfVisible(Form1& form);

// FormResize.cpp: the Resize handler.
void FormResize(Form1& form);

// TrayHiding.cpp: moving the window between shown and hidden in the tray.
void HideToTray(Form1& form);
void ShowFromTray(Form1& form);
// The part of the Resize handler that hides a minimised window.
void HideMinimised(Form1& form);
// The MouseDown handler: what a notification about the tray icon asks for.
void AnswerTrayNotification(Form1& form, int button, int shift, float x, float y);
// The shell re-created the notification area: the icon goes back into it.
void RestoreTrayIcon(Form1& form);

// NetworkRefresh.cpp: filling List1 from the browse list, the directory and WS-Discovery.
void RefreshNetwork(Form1& form);
// Clears List1 and lists the named computers, then the sources' names.
void FillComputerList(Form1& form);
// Ends the search: answers still to come are dropped, and the rows discovery
// added leave NetResources (List1 keeps them until it is filled again).
void StopSearch(Form1& form);

// HandAdded.cpp: computers the user names in List1's menu, kept per user.
// Asks for a name and lists it, ticked, at once and at every refresh.
void AddComputerByHand(Form1& form);
// Takes the current item out of the user's own, and out of List1 unless a
// source found it too.
void RemoveComputerByHand(Form1& form);
// Before List1's menu opens: «Убрать из списка» is there for a computer the
// user added and for no other; while a send is under way nothing is added.
void PrepareListMenu(Form1& form);

// WindowSend.cpp: sending Text1 to the ticked computers.
// Sends to every ticked computer side by side; the window answers meanwhile,
// and a long send shows how far it has come.
void SendToSelected(Form1& form);
// The taskbar button (made again) shows a send's progress; at unload it no longer can.
void OpenTaskbarProgress(Form1& form);
void CloseTaskbarProgress(Form1& form);

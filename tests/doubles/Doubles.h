// The in-memory toolkit and platform the unit tests link instead of Win32.
//
// Every operation the logic makes is appended to one journal, in order, so a
// test can check sequences across the toolkit and the platform. Tests reach a
// control's state through impl() and raise events through the helpers below.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "platform/NetworkBrowsing.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Taskbar.h"
#include "ui/Toolkit.h"
#include "TextBytes.h"

namespace doubles {

std::vector<std::string>& Journal();
// Held by every entry's writer: worker threads write entries too.
std::mutex& JournalGuard();
// Journal entries that start with prefix, in order.
std::vector<std::string> JournalOf(const std::string& prefix);

// Resets every double to its defaults; call before each test.
void Reset();

struct ScreenSettings {
    float width = 15000;        // 1000 pixels
    float height = 11100;       // 740 pixels
    float twipsPerPixel = 15;
    std::u16string exeBaseName = u"pellwyn";
    // Monitors as left, top, width, height in twips; the screen when empty.
    std::vector<ui::Bounds> monitors;
    // The work area of each monitor, in its order; the monitor itself when missing.
    std::vector<ui::Bounds> workAreas;
};
ScreenSettings& Screen();

struct WarningBoxCall {
    std::u16string text;
    std::u16string title;
    ui::Pointer pointer;        // the pointer while the box was shown
};
std::vector<WarningBoxCall>& WarningBoxes();

// The boxes that ask for a line: what the user types into each, in turn
// (nothing: Cancel), and what each box showed.
struct InputBoxCall {
    std::u16string title, prompt;
    std::vector<std::u16string> mistakes;   // shown in it, one for each refused text
};
struct InputBoxSettings {
    std::vector<std::optional<std::u16string>> typed;   // taken from the front
    std::vector<InputBoxCall> calls;
};
InputBoxSettings& InputBoxes();

// The outer frame the double adds around the client area, twips.
constexpr float FrameWidth = 120;
constexpr float FrameHeight = 405;

// The shell's notification area: it holds icons by window and id.
struct ShellSettings {
    bool accept = true;                 // false: the shell refuses everything
    std::vector<std::pair<std::uint32_t, platform::NotifyIconDataW>> calls;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> icons;
};
ShellSettings& Shell();

// The taskbar list: what each window's button shows. Used on the window's
// thread only.
struct TaskbarSettings {
    bool available = true;              // false: the system has no taskbar list
    int open = 0;                       // lists opened and not closed
    std::map<std::uintptr_t, platform::TaskbarProgress> state;
    std::map<std::uintptr_t, std::pair<std::uint64_t, std::uint64_t>> value;   // done, total
};
TaskbarSettings& Taskbar();

// The network neighbourhood served by WNetEnumResourceA.
struct Resource {
    std::uint32_t scope = 2, type = 0, displayType = 1, usage = 2;
    std::optional<std::string> localName, remoteName, comment, provider;
};
Resource Computer(const std::string& remoteName);

struct NetworkSettings {
    std::uint32_t openResult = 0;
    bool allocFails = false;
    std::vector<Resource> resources;
    // Batch n (from 0) answers this code instead of its records.
    std::map<int, std::uint32_t> failBatch;
    // Batch n (from 0) answers success with a count of 0.
    std::vector<int> emptyBatches;
    int batches = 0;            // listing calls made in this enumeration
    std::size_t handedOut = 0;  // records served in this enumeration
    int open = 0;               // enumerations open now
    int allocated = 0;          // buffers not yet freed
};
NetworkSettings& Network();

struct SendCall {
    std::u16string server, to, from;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
};
struct MessengerSettings {
    std::map<std::u16string, std::uint32_t> answers;   // 0 when absent
    std::vector<SendCall> calls;
    std::optional<std::string> computerName = std::string("WORKSTATION");
    // Sends may come from several threads. Those to a held name answer only
    // once ReleaseSend lets them; those with a delay answer after it.
    std::set<std::u16string> held;
    std::map<std::u16string, int> delayMs;
};
MessengerSettings& Messenger();
void ReleaseSend(const std::u16string& to);
int HeldSendsWaiting();   // sends that have arrived and wait to be released

struct RegistryValue {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};
struct RegistrySettings {
    bool openFails = false;
    // Names in UTF-8: those under HKEY_CURRENT_USER as they are, those under
    // HKEY_LOCAL_MACHINE after "HKLM\\" (KeyName).
    std::map<std::string, std::map<std::string, RegistryValue>> keys;
    int open = 0;               // keys open now
};
RegistrySettings& Registry();
constexpr platform::RegKey MachineRoot = 0x80000002u;
std::string KeyName(platform::RegKey root, const char16_t* path);

}  // namespace doubles

struct ui::Window::Impl {
    Window* self = nullptr;
    float left = 0, top = 0, width = 0, height = 0;
    WindowState state = WindowState::Normal;
    bool visible = false;
    bool displayed = false;
    bool enabled = true;
    bool showInTaskbar = true;
    bool unloading = false;
    bool closing = false;   // Closing raised
    bool unloaded = false;
    std::u16string caption;
    Pointer pointer = Pointer::Default;
    std::uint32_t notificationIcon = 0;
    std::u16string focus;
    int popups = 0;

    void BeginUnload(CloseReason reason);
    void RaiseResize();
    // Waiting for other threads' work.
    int busy = 0;
    bool heldClose = false;
    CloseReason heldReason = CloseReason::Code;
    const std::vector<NativeHandle>* waiting = nullptr;
    bool HoldClose(CloseReason reason);
    // The user drags the frame or uses the title-bar buttons.
    void UserResize(float newWidth, float newHeight);
    void UserSetState(WindowState newState);
};

struct ui::TextBox::Impl {
    Window::Impl* window = nullptr;
    Bounds bounds;
    TextBoxDesign design;
    std::u16string text;
    TextBox* self = nullptr;
    // The user types: the text changes and Change is raised.
    void Type(const std::u16string& typed);
};

struct ui::CheckList::Impl {
    CheckList* self = nullptr;
    Window::Impl* window = nullptr;
    Bounds bounds;
    // The user clicks item i: its tick toggles and Click is raised.
    void ClickItem(int index);
    // The user presses Space on item i, the current one.
    void PressSpace(int index);
    // The user asks for the list's menu: it pops up, if the list has one,
    // for the current item; a right click on an item makes it current first.
    void AskForMenu();
    void RightClick(int index);
    int current = -1;
    Menu* contextMenu = nullptr;
    // Items in the list's order, each after the equal ones added before it.
    std::vector<std::pair<std::u16string, bool>>& Items();
    void Add(const std::u16string& text);
    void Remove(int index);
    void Clear();
    std::u16string emptyText;
    // What the user sees in the list's area: the empty text while it has no items.
    std::u16string ShownText();

private:
    std::vector<std::pair<std::u16string, bool>> items_;
    std::size_t sorted_ = 0;   // items_ before this index are in order
};

struct ui::ButtonGroup::Impl {
    ButtonGroup* self = nullptr;
    std::map<int, ButtonDesign> buttons;
    void Press(int index);
    void PressEsc();
};

struct ui::Label::Impl {
    LabelDesign design;
    std::u16string caption;
    bool visible = true;
    const TextBox* labels = nullptr;   // the control readers name by this label
};

struct ui::Menu::Impl {
    std::u16string caption;
    std::vector<MenuItem::Impl*> items;
};

struct ui::MenuItem::Impl {
    MenuItem* self = nullptr;
    std::u16string caption;
    bool enabled = true;
    bool visible = true;
    void Choose();
};

// One window per user session (kernel32, user32): a small named record in the
// session's namespace (Local\) holds the process and the window that have it;
// a later start finds the record, lets that process take the foreground and
// asks its window to come back.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using WindowClaim = std::uintptr_t;   // 0: none

enum class Claim { Mine, HeldElsewhere, Failed };
// Claims name for this process. Mine: the claim is this process's until
// ReleaseWindowClaim or its end. HeldElsewhere: another process has it; claim
// reaches that process's record for BringBackWindow. Failed: claim is 0.
Claim ClaimWindow(const std::u16string& name, WindowClaim& claim);

// With a claim of this process's own: the window later starts bring back;
// 0 as soon as the window begins to close (a held close too), after which
// they wait for this process to end.
void PublishWindow(WindowClaim claim, std::uintptr_t window);

enum class BringBack { Asked, Gone, NoWindow };
// From a later start, with the holder's record: waits at most timeoutMs for
// its window, lets its process take the foreground and posts the window
// BringBackMessage(). Only a record whose window belongs to its process, a
// process of this exe's name, and has the main window's class is believed.
// Gone: the holder ended or closed its window (the name is free once every
// claim on it is released); NoWindow: no window by then, or a record not to
// be believed.
BringBack BringBackWindow(WindowClaim claim, std::uint32_t timeoutMs);

void ReleaseWindowClaim(WindowClaim claim);

// The message a published window gets when a later start asks for it: it
// shows itself, from the tray too, and takes the foreground.
std::uint32_t BringBackMessage();

// The class of the window a record may name.
extern const wchar_t MainWindowClass[];

}  // namespace platform

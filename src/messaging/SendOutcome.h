// Sending one text to the computers the user chose, and this computer's name.
#pragma once

#include <string>
#include <vector>

#include "messaging/SendProgress.h"
#include "messaging/SideBySide.h"

// This computer's name, the sender of every message; empty when it cannot be read.
std::u16string ReadComputerName();

// What a send to many computers came to.
struct SendOutcome {
    std::u16string FailedComputers;   // each name it did not reach, in order, then CR LF
    bool Delivered = false;           // it reached at least one
};

// Sends text from the sender named from to each of names side by side, waiting
// as DeliverSideBySide does, and tells how far it has come as SendProgress
// does. An empty name, or an empty text, is sent nothing and counts as no failure.
SendOutcome SendToComputers(const std::vector<std::u16string>& names, const std::u16string& from,
                            const std::u16string& text, WaitForWorkers wait, TellProgress tell);
// Takes one computer's result into the outcome: a failure is listed, a delivery noted.
void SendToComputer(SendOutcome& outcome, const std::u16string& name, bool delivered);

// What the warning box says of the failures; empty when there were none.
std::u16string FailureText(const SendOutcome& outcome);

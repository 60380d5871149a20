// What a send to many computers came to, and how it is reported: the warning
// box's text for the window, the lines a start from a script prints.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a send to many computers came to.
struct SendOutcome {
    std::u16string FailedComputers;   // each name it did not reach, in order, then CR LF
    std::size_t Sent = 0;             // the computers it went to
    std::size_t Delivered = 0;        // those of them it reached
};

// Takes one computer's result into the outcome: a failure is listed, a delivery counted.
void SendToComputer(SendOutcome& outcome, const std::u16string& name, bool delivered);

// What the warning box says of the failures; empty when there were none.
std::u16string FailureText(const SendOutcome& outcome);

// What a start from a script prints of it: each computer that did not get the
// text, on a line of its own, then a summary; or that it found none to send to.
std::vector<std::u16string> DeliveryReport(const SendOutcome& outcome);

// Delivery of the message to the ticked computers.
#pragma once

#include <string>

struct Form1;

void ReadComputerName(Form1& form);
// Sends to every ticked computer side by side; the window answers meanwhile.
void SendToSelected(Form1& form);
// Takes one computer's outcome: a failure is listed, a delivery shown.
void SendToComputer(Form1& form, const std::u16string& name, bool delivered);

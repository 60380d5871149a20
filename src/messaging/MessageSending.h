// Delivery of the message to the ticked computers.
#pragma once

#include <string>

struct Form1;

void ReadComputerName(Form1& form);
void SendToSelected(Form1& form);
void SendToComputer(Form1& form, const std::u16string& name, const std::u16string& message);

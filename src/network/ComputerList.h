// The computer list the user ticks recipients in.
#pragma once

#include <string>

struct Form1;

void RefreshNetwork(Form1& form);
void FillComputerList(Form1& form);
// The text after the last backslash; all of s without one.
std::u16string LastPathPart(const std::u16string& s);

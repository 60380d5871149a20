// The computers that are named rather than found: those the user added by
// hand, one REG_MULTI_SZ value "Added" under HKCU\Software\<exe base name>\Computers,
// and the policy's, REG_SZ values 1, 2, … under PolicyComputersKey (Policy.h).
#pragma once

#include <string>
#include <vector>

// The texts as stored, in their order; none when nothing is stored.
std::vector<std::u16string> ReadAddedComputers();
std::vector<std::u16string> ReadPolicyComputers();
// Replaces the user's list; false when it could not be written.
bool WriteAddedComputers(const std::vector<std::u16string>& names);

// Whether a text typed by the user, or written by an administrator, can name
// a computer: a computer name, a DNS name or an IPv4 address.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows' limits: a DNS name of at most 253 characters, each of its parts
// between dots at most 63.
constexpr std::size_t MostNameUnits = 253;
constexpr std::size_t MostLabelUnits = 63;

struct CheckedName {
    std::u16string name;      // as typed, without blanks at its ends and a leading \\ .
    std::u16string mistake;   // why it names no computer (one Russian sentence); empty when it does
};

CheckedName CheckComputerName(std::u16string_view typed);

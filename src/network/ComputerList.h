// The computer list the user ticks recipients in, and where its names come
// from: the browse list; when it lists none, the directory; when that lists
// none either, WS-Discovery. The directory and discovery are asked off the
// window's thread, and their names join the list as they come.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/DirectoryComputers.h"
#include "network/Discovery.h"
#include "network/HashIndex.h"

struct Form1;

enum class DiscoveryOutcome : std::uint8_t { NotRun, Off, Silent, Answered };

// How far the search for computers has come.
struct SearchState {
    bool asking = false;  // the directory or discovery is still being asked
    DirectoryOutcome directory = DirectoryOutcome::None;
    DiscoveryOutcome discovery = DiscoveryOutcome::NotRun;
};

// What an empty list says: that it is still searching, or that it found no
// computers, and why: the directory's reason when one was read, else discovery's.
std::u16string EmptyListText(const SearchState& state);

// The window's record of the search; only the window's thread touches it.
struct SearchRecords {
    std::uint32_t generation = 0;  // of the refresh whose answers count
    SearchState state;
    std::size_t discovered = 0;  // NetResources rows discovery added, at the end
    bool madeTable = false;      // NetResources was never filled before discovery
    bool indexed = false;        // listed holds the names of NetResources
    HashIndex listed;            // NetResources rows by name
    DiscoveryTimes times;
};

void RefreshNetwork(Form1& form);
void FillComputerList(Form1& form);
// Ends the search: answers still to come are dropped, and the rows discovery
// added leave NetResources (List1 keeps them until it is filled again).
void StopSearch(Form1& form);
// The text after the last backslash; all of s without one.
std::u16string LastPathPart(const std::u16string& s);

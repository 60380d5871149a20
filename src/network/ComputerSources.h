// Where the computer list's names come from: the browse list; when it lists
// none, the directory; when that lists none either, WS-Discovery. What the
// search has come to, what an empty list says, and the rows discovery adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/DirectoryComputers.h"
#include "network/DiscoverySearch.h"
#include "network/HashIndex.h"
#include "network/NetworkEnumeration.h"

// The sources of the computer list, in the order they are asked.
enum class ComputerSource : std::uint8_t { BrowseList, Directory, Discovery, None };

// What the list holds once a source has answered.
enum class Listing : std::uint8_t {
    NoRows,       // the browse list gave no rows this time
    NoComputers,  // no row names a computer
    Computers,
};

// The source to ask after asked: none once the list holds a computer; after a
// browse list that gave no rows, the directory; after one whose rows name no
// computer, or after the directory, WS-Discovery; none after WS-Discovery.
ComputerSource SourceAfter(ComputerSource asked, Listing listing);
// Whether the table names a computer.
Listing ListingOf(const NetResourceTable& table);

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

// The rows discovery added at the end of NetResources, so that they can leave
// it again.
struct DiscoveredRows {
    std::size_t count = 0;
    bool madeTable = false;      // NetResources was never filled before them
    bool indexed = false;        // listed holds the names of NetResources
    HashIndex listed;            // NetResources rows by name
};

// Adds the row of the computer called name at the end of table, unless a row
// of the table names it already; true when it was added.
bool AddDiscoveredRow(NetResourceTable& table, DiscoveredRows& added, const std::u16string& name);
// Takes the rows added out of table again, and forgets them.
void DropDiscoveredRows(NetResourceTable& table, DiscoveredRows& added);

// The window's record of the search; only the window's thread touches it.
struct SearchRecords {
    std::uint32_t generation = 0;  // of the refresh whose answers count
    SearchState state;
    DiscoveredRows discovered;
    DiscoveryTimes times;
};

// The computers named rather than found, listed whatever the sources above
// find: the policy's, then those the user added by hand, each checked as a
// typed name is (network/NameCheck.h); what names no computer is left out.
// The same name may come twice.
struct NamedComputer {
    std::u16string name;
    bool byHand = false;   // the user's own, which the user may remove
};
std::vector<NamedComputer> NamedComputers();

// Every computer the window would list, for a start without a window: the
// sources asked in the window's order (SourceAfter), WS-Discovery where it is
// allowed, listening as long as the window's search does, then the named
// ones. Waits for the answers on the calling thread.
std::vector<std::u16string> EveryComputer(const DiscoveryTimes& times);

// The table of the network neighbourhood's resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/NetworkBrowsing.h"

struct NetResourceEntry {
    std::uint32_t Scope = 0;
    std::uint32_t Type = 0;
    std::uint32_t DisplayType = 0;
    std::uint32_t Usage = 0;
    std::u16string LocalName;
    std::u16string RemoteName;
    std::u16string Comment;
    std::u16string Provider;
};

// Rows numbered from 1 in the text of the program, held from index 0 here.
// Empty optional: never filled.
using NetResourceTable = std::optional<std::vector<NetResourceEntry>>;

// The text after the last backslash; all of s without one. A computer's row
// has its name so in RemoteName.
std::u16string LastPathPart(const std::u16string& s);
// Whether any row of the table names a computer.
bool ListsAnyComputer(const NetResourceTable& table);
// The computers the table's rows name, in its order.
std::vector<std::u16string> ComputerNamesIn(const NetResourceTable& table);

using NetResourceScratch = platform::NetResourceA;

struct NetworkRecords {
    NetResourceTable NetResources;
    NetResourceScratch Scratch{};
};

// Replaces NetResources with the platform's listing of this computer's network
// context and says so; keeps the previous table when the platform fails at once.
bool EnumerateNetwork(NetworkRecords& records);
// Runs EnumerateNetwork; true when it listed at least one row this time.
// The table it keeps when it fails at once stays as it was.
bool EnumerateNetworkAnew(NetworkRecords& records);

// What to do after one answer of the listing call.
enum class BatchStep { Next, Grow, End };

// Reads one answer of WNetEnumResourceA: answer is its result, buffer the
// bufferSize bytes it was given, count the records it reported and neededSize
// the size it reported. Appends the records of a successful batch to rows,
// each copied through scratch. Grow: ask again with neededSize bytes.
BatchStep ReadEnumBatch(std::uint32_t answer, const char* buffer, std::uint32_t bufferSize,
                        std::uint32_t count, std::uint32_t neededSize,
                        std::vector<NetResourceEntry>& rows, NetResourceScratch& scratch);

void ClearNetResource(NetResourceScratch& scratch);
// Appends the row the browse list gives for the server called name: \\name,
// on the whole network, a container.
void AddServerRow(std::vector<NetResourceEntry>& rows, const std::u16string& name);
// Copies a record whose texts lie in the enumeration buffer [begin, end) into row.
void StoreResource(const NetResourceScratch& record, NetResourceEntry& row, const char* begin,
                   const char* end);

// The NUL-terminated 8-bit text at text, which must lie in [begin, end) and is
// read no further than end; null, or a text outside, gives "".
std::u16string CopyAnsiString(const char* text, const char* begin, const char* end);

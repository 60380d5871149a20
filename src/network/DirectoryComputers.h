// The computers of the domain's directory, for when the browse list has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/NetworkEnumeration.h"
#include "platform/Registry.h"

struct DirectorySetting {
    std::u16string Server;   // "host" or "host:port"; empty: the domain's own
    std::u16string Base;     // a DN; empty: from the RootDSE
};

// The REG_SZ values Server and Base of root\path; "" for one that is missing or not text.
DirectorySetting ReadDirectorySetting(platform::RegKey root, const std::u16string& path);

constexpr std::uint32_t DirectoryTimeBudgetMs = 5000;
constexpr std::uint32_t DirectoryPageSize = 1000;
constexpr std::uint16_t LdapPort = 389;

// Appends rows shaped as the browse list gives servers, one per enabled
// computer account of the directory, and says whether there are any; false
// when anything fails, when the directory lists none, or when there is no
// directory to ask (a workgroup computer without a Server). Reaching the
// server and its first page take at most DirectoryTimeBudgetMs; each later
// page at most that again. On false, rows is to be thrown away.
bool ReadDirectoryComputers(const DirectorySetting& setting, std::vector<NetResourceEntry>& rows);

// Runs EnumerateNetwork; true when it listed at least one row this time.
// The table it keeps when it fails at once stays as it was.
bool EnumerateNetworkAnew(NetworkRecords& records);
// Replaces records.NetResources with the directory's computers when it lists
// any, and says so; the setting is read from HKCU\settingPath.
bool ListDirectoryComputers(NetworkRecords& records, const std::u16string& settingPath);

// Splits "host" or "host:port" ("[v6]:port" too); false when the port is not
// a number from 1 to 65535 or the host is empty.
bool SplitServer(const std::u16string& server, std::u16string& host, std::uint16_t& port);

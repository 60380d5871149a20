// The computers of the domain's directory, for when the browse list has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

struct DirectorySetting {
    std::u16string Server;   // "host" or "host:port"; empty: the domain's own
    std::u16string Base;     // a DN; empty: from the RootDSE
    bool forbidden = false;  // the policy holds a value that is not text: no directory
};

// The directory to read. A policy Server (under the key
// HKLM\Software\Policies\pellwyn\Directory) comes with the policy's Base
// alone, "" when it has none; without one, Server and then Base are the
// user's own (HKCU\Software\<exe base name>\Directory), a policy Base
// winning over the user's. A policy value
// present but not text (REG_SZ or REG_EXPAND_SZ): forbidden.
DirectorySetting DirectorySettingInForce();

constexpr std::uint32_t DirectoryTimeBudgetMs = 5000;
constexpr std::uint32_t DirectoryPageSize = 1000;
constexpr std::uint16_t LdapPort = 389;

// What a read of the directory came to.
enum class DirectoryOutcome : std::uint8_t {
    None,         // there is no directory to read: a workgroup computer without a Server
    Listed,       // it named computers
    Empty,        // it was read to its end and named none
    Refused,      // it answered, and refused the bind or the search
    Unreachable,  // no domain controller, nothing at the address, or no answer in time
};

// Whether there is a directory to read: the setting names a Server, or this
// computer is joined to a domain. Asks nothing of the network.
bool DirectoryToRead(const DirectorySetting& setting);

// Appends to names the name of each enabled computer account of the directory:
// the setting's Server's, else the domain controller's of this computer's
// domain. Finding and reaching the server and its first page take at most
// DirectoryTimeBudgetMs; each later page at most that again. Names are not
// empty; on any outcome but Listed, names is to be thrown away.
DirectoryOutcome ReadDirectoryComputers(const DirectorySetting& setting,
                                        std::vector<std::u16string>& names);

// Splits "host" or "host:port" ("[v6]:port" too); false when the port is not
// a number from 1 to 65535 or the host is empty.
bool SplitServer(const std::u16string& server, std::u16string& host, std::uint16_t& port);

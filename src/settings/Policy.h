// What an administrator sets for every user of a computer by Group Policy
// (the administrative template packaging/policy/pellwyn.admx writes these
// values). A value present here wins over the user's own under HKCU. The key
// is fixed: a copy of the exe under another name reads the same policy.
#pragma once

#include "platform/Registry.h"

constexpr platform::RegKey PolicyRoot = 0x80000002u;   // HKEY_LOCAL_MACHINE

// The directory to read the computers from: REG_SZ Server (host or host:port)
// and Base (a DN).
constexpr char16_t PolicyDirectoryKey[] = u"Software\\Policies\\pellwyn\\Directory";
constexpr char16_t PolicyServerValue[] = u"Server";
constexpr char16_t PolicyBaseValue[] = u"Base";

// REG_DWORD WSDiscovery: 0 never probe, 1 probe.
constexpr char16_t PolicyDiscoveryKey[] = u"Software\\Policies\\pellwyn\\Discovery";
constexpr char16_t PolicyWsDiscoveryValue[] = u"WSDiscovery";

// The computers listed for every user, one REG_SZ a value named 1, 2, …, as
// Group Policy writes a list.
constexpr char16_t PolicyComputersKey[] = u"Software\\Policies\\pellwyn\\Computers";

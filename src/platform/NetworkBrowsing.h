// Network browsing (mpr) with the kernel memory functions it needs.
#pragma once

#include <cstdint>

namespace platform {

// NETRESOURCEA as the platform lays it out.
struct NetResourceA {
    std::uint32_t dwScope;
    std::uint32_t dwType;
    std::uint32_t dwDisplayType;
    std::uint32_t dwUsage;
    const char* lpLocalName;
    const char* lpRemoteName;
    const char* lpComment;
    const char* lpProvider;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(NetResourceA) == 32, "NETRESOURCEA on 32-bit Windows");
#endif

using EnumHandle = std::uintptr_t;

constexpr std::uint32_t ResourceContext = 5;
constexpr std::uint32_t ResourceTypeAny = 0;
constexpr std::uint32_t ResourceUsageContainer = 2;
constexpr std::uint32_t Gptr = 0x40;
constexpr std::uint32_t NoMoreItems = 259;

std::uint32_t WNetOpenEnumA(std::uint32_t scope, std::uint32_t type, std::uint32_t usage,
                            const NetResourceA* start, EnumHandle* handle);
// count and size are in/out; the records come first in buffer, their texts behind them.
std::uint32_t WNetEnumResourceA(EnumHandle handle, std::uint32_t* count, void* buffer,
                                std::uint32_t* size);
std::uint32_t WNetCloseEnum(EnumHandle handle);
void* GlobalAlloc(std::uint32_t flags, std::uint32_t bytes);
void* GlobalFree(void* memory);

}  // namespace platform

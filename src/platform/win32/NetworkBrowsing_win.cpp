// Network browsing on Windows: mpr's enumeration and the global heap.
#include <windows.h>
#include <winnetwk.h>

#include "platform/NetworkBrowsing.h"

namespace platform {

static_assert(sizeof(NETRESOURCEA) == sizeof(NetResourceA), "NETRESOURCEA layout");

std::uint32_t WNetOpenEnumA(std::uint32_t scope, std::uint32_t type, std::uint32_t usage,
                            const NetResourceA* start, EnumHandle* handle) {
    HANDLE opened = nullptr;
    // The platform's declaration takes the start record as non-const; it only reads it.
    const DWORD result = ::WNetOpenEnumA(
        scope, type, usage, reinterpret_cast<NETRESOURCEA*>(const_cast<NetResourceA*>(start)),
        &opened);
    *handle = reinterpret_cast<EnumHandle>(opened);
    return result;
}

std::uint32_t WNetEnumResourceA(EnumHandle handle, std::uint32_t* count, void* buffer,
                                std::uint32_t* size) {
    DWORD n = *count;
    DWORD bytes = *size;
    const DWORD result = ::WNetEnumResourceA(reinterpret_cast<HANDLE>(handle), &n, buffer, &bytes);
    *count = n;
    *size = bytes;
    return result;
}

std::uint32_t WNetCloseEnum(EnumHandle handle) {
    return ::WNetCloseEnum(reinterpret_cast<HANDLE>(handle));
}

void* GlobalAlloc(std::uint32_t flags, std::uint32_t bytes) { return ::GlobalAlloc(flags, bytes); }

void* GlobalFree(void* memory) { return ::GlobalFree(memory); }

}  // namespace platform

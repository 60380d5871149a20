// Windows DLLs that nothing needs before the window is on screen load at their
// first use instead of at start-up. Each table holds GetProcAddress results in
// declaration order; a caller gets null when the DLL or a function is missing
// and treats that as a failure of its route.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstddef>

namespace platform::win32 {

// Loads one of Windows' own DLLs from the system folder only: never from the
// exe's folder, where whoever put a file of that name there would run their
// code in the program. Null when the system has no such DLL.
HMODULE LoadSystemDll(const wchar_t* dll);

// Fills `count` function pointers at `table` from `dll` once, however many
// threads ask, and keeps them; null if the DLL or any function is missing.
const void* LoadFunctionsOnce(INIT_ONCE& once, const wchar_t* dll, const char* const* names,
                              std::size_t count, void* table);

// Loads `Table` from `dll` once, from any thread, and keeps it.
template <typename Table, std::size_t N>
const Table* LateFunctions(const wchar_t* dll, const char* const (&names)[N]) {
    static_assert(N * sizeof(FARPROC) == sizeof(Table), "one name per function");
    static Table table;
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    return static_cast<const Table*>(LoadFunctionsOnce(once, dll, names, N, &table));
}

struct Winsock {
    decltype(&::WSAStartup) startup;
    decltype(&::WSACleanup) cleanup;
    decltype(&::WSAGetLastError) lastError;
    decltype(&::socket) socket;
    decltype(&::closesocket) close;
    decltype(&::bind) bind;
    decltype(&::connect) connect;
    decltype(&::ioctlsocket) ioctl;
    decltype(&::setsockopt) setOption;
    decltype(&::getsockopt) getOption;
    decltype(&::select) select;
    decltype(&::sendto) sendTo;
    decltype(&::recvfrom) receiveFrom;
    decltype(&::GetAddrInfoW) getAddrInfo;
    decltype(&::FreeAddrInfoW) freeAddrInfo;
};

// Whether the loaded `dll` is Wine's own: those carry this mark right behind
// their DOS header, and some of their functions are stubs or crash.
bool IsWineBuiltin(const wchar_t* dll);

// ws2_32's functions, or null.
const Winsock* WinsockFunctions();

// Network byte order.
inline unsigned long NetLong(unsigned long v) { return __builtin_bswap32(v); }
inline unsigned short NetShort(unsigned short v) { return __builtin_bswap16(v); }

}  // namespace platform::win32

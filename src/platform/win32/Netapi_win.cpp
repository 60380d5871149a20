#include "platform/win32/Netapi_win.h"

#include <cstring>

namespace platform::win32 {

namespace {

const Netapi* Load() {
    static Netapi functions;
    static const char* const names[] = {"NetMessageBufferSend", "NetGetJoinInformation",
                                        "DsGetDcNameW", "NetApiBufferFree"};
    static_assert(sizeof names / sizeof names[0] * sizeof(FARPROC) == sizeof functions);
    const HMODULE module = LoadLibraryW(L"netapi32.dll");
    if (module == nullptr) return nullptr;
    auto* slot = reinterpret_cast<unsigned char*>(&functions);
    for (const char* name : names) {
        const FARPROC address = GetProcAddress(module, name);
        if (address == nullptr) return nullptr;
        std::memcpy(slot, &address, sizeof address);
        slot += sizeof address;
    }
    return &functions;
}

}  // namespace

const Netapi* NetapiFunctions() {
    static const Netapi* const functions = Load();
    return functions;
}

}  // namespace platform::win32

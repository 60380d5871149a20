#include <windows.h>
#include <lm.h>

#include "platform/Messenger.h"

namespace platform {

std::uint32_t NetMessageBufferSend(const char16_t* server, const char16_t* to,
                                   const char16_t* from, const std::uint8_t* buffer,
                                   std::uint32_t length) {
    // The platform's declaration takes non-const pointers; it only reads them.
    auto wide = [](const char16_t* text) {
        return reinterpret_cast<LPCWSTR>(text);
    };
    return ::NetMessageBufferSend(wide(server), wide(to), wide(from),
                                  const_cast<LPBYTE>(buffer), length);
}

int GetComputerNameA(char* buffer, std::uint32_t* size) {
    DWORD n = *size;
    const BOOL result = ::GetComputerNameA(buffer, &n);
    *size = n;
    return result;
}

}  // namespace platform

// The network messenger service (netapi32) and the computer's name (kernel32).
#pragma once

#include <cstdint>

namespace platform {

// NetMessageBufferSend: names NUL-terminated UTF-16, the buffer's length in bytes.
// 0 when the message was delivered.
std::uint32_t NetMessageBufferSend(const char16_t* server, const char16_t* to,
                                   const char16_t* from, const std::uint8_t* buffer,
                                   std::uint32_t length);

// GetComputerNameA; size is in/out. Non-zero on success.
int GetComputerNameA(char* buffer, std::uint32_t* size);

}  // namespace platform

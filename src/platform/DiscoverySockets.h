// What finding computers by WS-Discovery needs of the system: the machine's
// interfaces, UDP multicast (ws2_32, iphlpapi), one HTTP request (winhttp),
// random bytes, a clock and a worker thread. Every function may be called from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/Callable.h"

namespace platform {

using UdpSocket = std::uintptr_t;
constexpr UdpSocket NoSocket = ~static_cast<UdpSocket>(0);

// The addresses of the up, non-loopback IPv4 interfaces, a.b.c.d as (a << 24) | ... | d.
std::vector<std::uint32_t> UpInterfaceAddresses();

// A UDP socket bound to the interface's address that multicasts on it with
// TTL 1 and without looping back; NoSocket when that fails.
UdpSocket OpenMulticastSocket(std::uint32_t interfaceAddress);
bool SendDatagram(UdpSocket socket, std::uint32_t address, std::uint16_t port,
                  const std::string& bytes);
// Waits at most timeoutMs for a datagram on any of sockets: its index, or -1.
int WaitForDatagram(const std::vector<UdpSocket>& sockets, std::uint32_t timeoutMs);
// The next datagram on socket, whole, and its sender; false when none could be read.
bool ReceiveDatagram(UdpSocket socket, std::vector<std::uint8_t>& bytes, std::uint32_t& sender);
void CloseSocket(UdpSocket socket);

// POSTs body as application/soap+xml to http://address:port/path, without a
// proxy, waiting at most timeoutMs for each step; false when it fails, when
// the status is not 200 or when the answer grows past maxBytes.
bool HttpPostSoap(std::uint32_t address, std::uint16_t port, const std::u16string& path,
                  const std::string& body, std::size_t maxBytes, std::uint32_t timeoutMs,
                  std::vector<std::uint8_t>& response);

void RandomBytes(std::uint8_t* bytes, std::size_t count);
std::uint32_t Milliseconds();  // a monotonic clock
void SleepMs(std::uint32_t ms);

// Runs work on a new thread of its own; false when none could be started, and
// work is then freed unrun.
bool StartWorker(util::Task work);

}  // namespace platform

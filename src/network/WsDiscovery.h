// The WS-Discovery messages that find the computers of a workgroup: the probe,
// its matches, the metadata request and the computer name in its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t DiscoveryGroup = 0xEFFFFFFAu;  // 239.255.255.250
constexpr std::uint16_t DiscoveryPort = 3702;
constexpr std::size_t MaxMatchesBytes = 32767;
constexpr std::size_t MaxMetadataBytes = 256 * 1024;

// A computer that answered: its endpoint address and where its metadata is.
struct ProbeMatch {
    std::u16string endpoint;
    std::uint32_t address = 0;  // IPv4, a.b.c.d as (a << 24) | ... | d
    std::uint16_t port = 80;
    std::u16string path;  // from the first slash
};

// "urn:uuid:" and a random (version 4) UUID made of the 16 bytes.
std::u16string MessageIdFrom(const std::uint8_t (&random)[16]);

// The probe for devices, UTF-8.
std::string ProbeMessage(const std::u16string& messageId);

// The computers one datagram from sender announces in answer to the probe
// messageId; none when the datagram is anything else.
std::vector<ProbeMatch> ReadProbeMatches(const std::uint8_t* data, std::size_t size,
                                         const std::u16string& messageId, std::uint32_t sender);

// The WS-Transfer Get of endpoint's metadata, UTF-8.
std::string MetadataRequest(const std::u16string& endpoint, const std::u16string& messageId);

// The computer's name in a metadata answer; empty when there is none.
std::u16string ReadMetadataName(const std::uint8_t* data, std::size_t size);

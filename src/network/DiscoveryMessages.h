// The WS-Discovery messages that find the computers of a workgroup: the probe,
// its matches, the resolve of an endpoint and its matches, the metadata
// request and the computer name in its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t DiscoveryGroup = 0xEFFFFFFAu;  // 239.255.255.250
constexpr std::uint16_t DiscoveryPort = 3702;
constexpr std::size_t MaxMatchesBytes = 32767;
constexpr std::size_t MaxMetadataBytes = 256 * 1024;

// An endpoint that a ProbeMatch or a ResolveMatch names, and where its
// metadata is if it says so.
struct EndpointMatch {
    std::u16string endpoint;
    bool computer = false;        // its Types hold pub:Computer
    bool listsAddresses = false;  // it has XAddrs, whether or not one is taken
    std::uint32_t address = 0;    // the sender's IPv4, a.b.c.d as (a << 24) | ... | d, when an
                                  // XAddr names it; 0 when none does
    std::uint16_t port = 80;
    std::u16string path;  // from the first slash
};

// One datagram's answer to a probe or a resolve.
struct DiscoveryAnswer {
    enum Kind : std::uint8_t { None, ProbeMatches, ResolveMatches };
    Kind kind = None;
    std::u16string relatesTo;  // the MessageID of the message it answers
    std::vector<EndpointMatch> matches;
};

// "urn:uuid:" and a random (version 4) UUID made of the 16 bytes.
std::u16string MessageIdFrom(const std::uint8_t (&random)[16]);

// The probe for devices, UTF-8.
std::string ProbeMessage(const std::u16string& messageId);

// The request for endpoint's XAddrs, UTF-8.
std::string ResolveMessage(const std::u16string& endpoint, const std::u16string& messageId);

// What one datagram from sender answers; kind None when it is anything else
// than a well-formed ProbeMatches or ResolveMatches with one RelatesTo.
DiscoveryAnswer ReadDiscoveryAnswer(const std::uint8_t* data, std::size_t size,
                                    std::uint32_t sender);

// The WS-Transfer Get of endpoint's metadata, UTF-8.
std::string MetadataRequest(const std::u16string& endpoint, const std::u16string& messageId);

// The computer's name in a metadata answer; empty when there is none.
std::u16string ReadMetadataName(const std::uint8_t* data, std::size_t size);

// The two wire formats the driver sends, built byte by byte: E1.31 (sACN) data packets, UDP port
// 5568, and Art-Net ArtDmx packets, UDP port 6454. Always a full universe of 512 slots.
#ifndef DMX_PACKETS_H
#define DMX_PACKETS_H

#include "Patch.h"

#include <array>
#include <cstdint>
#include <string>

namespace dmx {

constexpr std::size_t kSlotCount = 512;
using Universe = std::array<std::uint8_t, kSlotCount>;

constexpr std::uint16_t kE131Port = 5568;
constexpr std::size_t kE131PacketSize = 638;
// Framing-layer options: the source stops sending this universe.
constexpr std::uint8_t kE131StreamTerminated = 0x40;
using E131Packet = std::array<std::uint8_t, kE131PacketSize>;

constexpr std::uint16_t kArtNetPort = 6454;
constexpr std::size_t kArtDmxPacketSize = 18 + kSlotCount;
using ArtDmxPacket = std::array<std::uint8_t, kArtDmxPacketSize>;

// Root layer (preamble, ACN identifier, CID), framing layer (source name, priority, sequence,
// options, universe) and DMP layer (start code 0 and the slots) of one E1.31 data packet.
void buildE131Packet(const Output& output, std::uint8_t sequence, std::uint8_t options,
                     const Universe& slots, E131Packet& packet);

// One ArtDmx packet; Art-Net's sequence 0 means "not sequenced", which receivers never drop.
void buildArtDmxPacket(std::uint16_t portAddress, const Universe& slots, ArtDmxPacket& packet);

// "239.255.hi.lo" of an E1.31 universe.
std::string e131MulticastAddress(std::uint16_t universe);

}  // namespace dmx

#endif

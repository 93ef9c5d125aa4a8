// The Art-Net wire format, built byte by byte: ArtDmx packets of a full universe of 512 slots and
// ArtSync packets, UDP port 6454.
#ifndef ROOM_ARTNETPACKETS_H
#define ROOM_ARTNETPACKETS_H

#include "dmx/DmxUniverse.h"

#include <array>
#include <cstdint>

namespace room {

constexpr std::size_t kArtDmxPacketSize = 18 + kSlotCount;
using ArtDmxPacket = std::array<std::uint8_t, kArtDmxPacketSize>;

constexpr std::size_t kArtSyncPacketSize = 14;
using ArtSyncPacket = std::array<std::uint8_t, kArtSyncPacketSize>;

// One ArtDmx packet; Art-Net's sequence 0 means "not sequenced", which receivers never drop.
void buildArtDmxPacket(std::uint16_t portAddress, const Universe& slots, ArtDmxPacket& packet);

// One ArtSync packet: a node in synchronous mode outputs the ArtDmx data it holds.
void buildArtSyncPacket(ArtSyncPacket& packet);

}  // namespace room

#endif

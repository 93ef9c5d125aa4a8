// The E1.31 (sACN) wire format, built byte by byte: data packets of a full universe of 512 slots
// and universe synchronisation packets, UDP port 5568.
#ifndef ROOM_E131PACKETS_H
#define ROOM_E131PACKETS_H

#include "Patch.h"
#include "dmx/DmxUniverse.h"

#include <array>
#include <cstdint>

namespace room {

constexpr std::size_t kE131PacketSize = 638;
// Framing-layer options: the source stops sending this universe.
constexpr std::uint8_t kE131StreamTerminated = 0x40;
using E131Packet = std::array<std::uint8_t, kE131PacketSize>;

constexpr std::size_t kE131SyncPacketSize = 49;
using E131SyncPacket = std::array<std::uint8_t, kE131SyncPacketSize>;

// Root layer (preamble, ACN identifier, CID), framing layer (source name, priority, the
// synchronisation universe when the output is synchronised, sequence, options, universe) and DMP
// layer (start code 0 and the slots) of one E1.31 data packet.
void buildE131Packet(const Output& output, std::uint8_t sequence, std::uint8_t options,
                     const Universe& slots, E131Packet& packet);

// The synchronisation packet of syncUniverse from the source cid: its receivers apply the data
// they hold for every universe synchronised to it.
void buildE131SyncPacket(const std::array<std::uint8_t, 16>& cid, std::uint8_t sequence,
                         std::uint16_t syncUniverse, E131SyncPacket& packet);

}  // namespace room

#endif

// Layouts after ANSI E1.31-2018: section 4.1 (the data packet) and 4.2 (the synchronisation
// packet). All numbers are big-endian.
#include "E131Packets.h"

#include "net/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace room {

namespace {

// A PDU's flags (0x7: length, vector and header present) and length, counted from its own start
// to the end of the packet.
void putFlagsAndLength(std::uint8_t* packetStart, std::size_t offset,
                       std::size_t packetSize = kE131PacketSize) {
    put16(packetStart + offset, static_cast<std::uint16_t>(0x7000 | (packetSize - offset)));
}

constexpr std::uint8_t kAcnPacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1',
                                                   '.', '1', '7', 0,   0,   0};
constexpr std::uint32_t kVectorRootE131Data = 0x00000004;
constexpr std::uint32_t kVectorRootE131Extended = 0x00000008;
constexpr std::uint32_t kVectorE131ExtendedSynchronization = 0x00000001;
constexpr std::uint32_t kVectorE131DataPacket = 0x00000002;
constexpr std::uint8_t kVectorDmpSetProperty = 0x02;
constexpr std::size_t kSourceNameSize = 64;

// The root layer both packets share; vector says which one follows.
void putRootLayer(std::uint8_t* p, std::uint32_t vector, const std::array<std::uint8_t, 16>& cid,
                  std::size_t packetSize) {
    put16(p + 0, 0x0010);  // preamble size
    put16(p + 2, 0x0000);  // post-amble size
    std::memcpy(p + 4, kAcnPacketIdentifier, sizeof kAcnPacketIdentifier);
    putFlagsAndLength(p, 16, packetSize);
    put32(p + 18, vector);
    std::copy(cid.begin(), cid.end(), p + 22);
}

}  // namespace

void buildE131Packet(const Output& output, std::uint8_t sequence, std::uint8_t options,
                     const Universe& slots, E131Packet& packet) {
    std::uint8_t* p = packet.data();
    putRootLayer(p, kVectorRootE131Data, output.cid, kE131PacketSize);
    // Framing layer
    putFlagsAndLength(p, 38);
    put32(p + 40, kVectorE131DataPacket);
    std::memset(p + 44, 0, kSourceNameSize);  // UTF-8, always ending in at least one 0
    std::memcpy(p + 44, output.sourceName.data(),
                std::min(output.sourceName.size(), kSourceNameSize - 1));
    p[108] = output.priority;
    put16(p + 109, output.synchronised ? output.syncUniverse : 0);  // 0: not synchronised
    p[111] = sequence;
    p[112] = options;
    put16(p + 113, output.universe);
    // DMP layer
    putFlagsAndLength(p, 115);
    p[117] = kVectorDmpSetProperty;
    p[118] = 0xa1;                   // address and data type
    put16(p + 119, 0);               // first property address
    put16(p + 121, 1);               // address increment
    put16(p + 123, 1 + kSlotCount);  // property values: the start code and the slots
    p[125] = 0;                      // DMX start code
    std::copy(slots.begin(), slots.end(), p + 126);
}

void buildE131SyncPacket(const std::array<std::uint8_t, 16>& cid, std::uint8_t sequence,
                         std::uint16_t syncUniverse, E131SyncPacket& packet) {
    std::uint8_t* p = packet.data();
    putRootLayer(p, kVectorRootE131Extended, cid, kE131SyncPacketSize);
    // Framing layer
    putFlagsAndLength(p, 38, kE131SyncPacketSize);
    put32(p + 40, kVectorE131ExtendedSynchronization);
    p[44] = sequence;
    put16(p + 45, syncUniverse);
    put16(p + 47, 0);  // reserved
}

}  // namespace room

// Layouts after ANSI E1.31-2018 (section 4, the data packet) and Art-Net 4 (ArtDmx). All E1.31
// numbers are big-endian; Art-Net's OpCode is little-endian and its other fields big-endian.
#include "Packets.h"

#include <algorithm>
#include <cstring>

namespace dmx {

namespace {

void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xff);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, static_cast<std::uint16_t>(value >> 16));
    put16(at + 2, static_cast<std::uint16_t>(value & 0xffff));
}

// A PDU's flags (0x7: length, vector and header present) and length, counted from its own start
// to the end of the packet.
void putFlagsAndLength(std::uint8_t* packetStart, std::size_t offset) {
    put16(packetStart + offset, static_cast<std::uint16_t>(0x7000 | (kE131PacketSize - offset)));
}

constexpr std::uint8_t kAcnPacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1',
                                                   '.', '1', '7', 0,   0,   0};
constexpr std::uint32_t kVectorRootE131Data = 0x00000004;
constexpr std::uint32_t kVectorE131DataPacket = 0x00000002;
constexpr std::uint8_t kVectorDmpSetProperty = 0x02;
constexpr std::size_t kSourceNameSize = 64;

}  // namespace

void buildE131Packet(const Output& output, std::uint8_t sequence, std::uint8_t options,
                     const Universe& slots, E131Packet& packet) {
    std::uint8_t* p = packet.data();
    // Root layer
    put16(p + 0, 0x0010);  // preamble size
    put16(p + 2, 0x0000);  // post-amble size
    std::memcpy(p + 4, kAcnPacketIdentifier, sizeof kAcnPacketIdentifier);
    putFlagsAndLength(p, 16);
    put32(p + 18, kVectorRootE131Data);
    std::copy(output.cid.begin(), output.cid.end(), p + 22);
    // Framing layer
    putFlagsAndLength(p, 38);
    put32(p + 40, kVectorE131DataPacket);
    std::memset(p + 44, 0, kSourceNameSize);  // UTF-8, always ending in at least one 0
    std::memcpy(p + 44, output.sourceName.data(),
                std::min(output.sourceName.size(), kSourceNameSize - 1));
    p[108] = output.priority;
    put16(p + 109, 0);  // no synchronisation universe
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

void buildArtDmxPacket(std::uint16_t portAddress, const Universe& slots, ArtDmxPacket& packet) {
    std::uint8_t* p = packet.data();
    std::memcpy(p, "Art-Net", 8);  // with its terminating 0
    p[8] = 0x00;                   // OpOutput / OpDmx 0x5000, low byte first
    p[9] = 0x50;
    put16(p + 10, 14);                                             // protocol version
    p[12] = 0;                                                     // sequence: not sequenced
    p[13] = 0;                                                     // physical input port
    p[14] = static_cast<std::uint8_t>(portAddress & 0xff);         // SubUni
    p[15] = static_cast<std::uint8_t>((portAddress >> 8) & 0x7f);  // Net
    put16(p + 16, kSlotCount);
    std::copy(slots.begin(), slots.end(), p + 18);
}

std::string e131MulticastAddress(std::uint16_t universe) {
    return "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xff);
}

}  // namespace dmx

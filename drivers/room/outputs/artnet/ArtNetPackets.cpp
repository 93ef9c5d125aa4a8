// Layouts after Art-Net 4: ArtDmx (OpCode 0x5000) and ArtSync (OpCode 0x5200). The OpCode is
// little-endian, every other number big-endian.
#include "ArtNetPackets.h"

#include "net/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace room {

namespace {

constexpr std::uint16_t kProtocolVersion = 14;

void putHeader(std::uint8_t* p, std::uint16_t opCode) {
    std::memcpy(p, "Art-Net", 8);  // with its terminating 0
    p[8] = static_cast<std::uint8_t>(opCode & 0xff);
    p[9] = static_cast<std::uint8_t>(opCode >> 8);
    put16(p + 10, kProtocolVersion);
}

}  // namespace

void buildArtDmxPacket(std::uint16_t portAddress, const Universe& slots, ArtDmxPacket& packet) {
    std::uint8_t* p = packet.data();
    putHeader(p, 0x5000);                                          // OpOutput / OpDmx
    p[12] = 0;                                                     // sequence: not sequenced
    p[13] = 0;                                                     // physical input port
    p[14] = static_cast<std::uint8_t>(portAddress & 0xff);         // SubUni
    p[15] = static_cast<std::uint8_t>((portAddress >> 8) & 0x7f);  // Net
    put16(p + 16, kSlotCount);
    std::copy(slots.begin(), slots.end(), p + 18);
}

void buildArtSyncPacket(ArtSyncPacket& packet) {
    std::uint8_t* p = packet.data();
    putHeader(p, 0x5200);  // OpSync
    p[12] = 0;             // Aux1
    p[13] = 0;             // Aux2
}

}  // namespace room

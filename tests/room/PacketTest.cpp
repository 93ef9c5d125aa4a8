// The bytes on the wire: E1.31 data and synchronisation packets, ArtDmx and ArtSync, field by
// field, against the layouts of ANSI E1.31-2018 (sections 4.1 and 4.2, 6.2.4 and 6.3) and Art-Net
// 4 (ArtDmx, ArtSync).
#include "artnet/ArtNetPackets.h"
#include "e131/E131Packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace room {
namespace {

struct Field {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    const char* meaning;
};

template <typename Packet>
void expectFields(const Packet& packet, const std::vector<Field>& fields) {
    for (const Field& field : fields) {
        for (std::size_t i = 0; i < field.bytes.size(); ++i) {
            EXPECT_EQ(packet[field.offset + i], field.bytes[i])
                << field.meaning << ", byte " << field.offset + i;
        }
    }
}

Universe testSlots() {
    Universe slots{};
    slots[0] = 0xaa;
    slots[1] = 0x01;
    slots[511] = 0x55;
    return slots;
}

std::array<std::uint8_t, 16> testCid() {
    std::array<std::uint8_t, 16> cid;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        cid[i] = static_cast<std::uint8_t>(0xc0 + i);
    }
    return cid;
}

// The root layer that every E1.31 packet starts with, from the source testCid(): flags and
// length (0x7 and the bytes from offset 16 on) and the vector saying which packet follows.
std::vector<Field> rootLayer(std::vector<std::uint8_t> flagsAndLength, std::uint8_t vector) {
    return {
        {0, {0x00, 0x10}, "preamble size"},
        {2, {0x00, 0x00}, "post-amble size"},
        {4, {0x41, 0x53, 0x43, 0x2d, 0x45, 0x31, 0x2e, 0x31, 0x37, 0x00, 0x00, 0x00}, "ACN id"},
        {16, std::move(flagsAndLength), "root flags and length"},
        {18, {0x00, 0x00, 0x00, vector}, "root vector"},
        {22,
         {0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xcb, 0xcc, 0xcd, 0xce,
          0xcf},
         "CID"},
    };
}

TEST(E131PacketTest, EveryLayerHoldsItsFieldsAtTheirOffsets) {
    Output output;
    output.sourceName = "Room A";
    output.priority = 150;
    output.universe = 0x1234;
    output.cid = testCid();
    E131Packet packet;
    packet.fill(0xee);  // every byte must be written
    buildE131Packet(output, 0x7f, kE131StreamTerminated, testSlots(), packet);

    expectFields(packet, rootLayer({0x72, 0x6e}, 0x04));  // 622 bytes, VECTOR_ROOT_E131_DATA
    expectFields(packet, {
                             {38, {0x72, 0x58}, "framing flags and length 600"},
                             {40, {0x00, 0x00, 0x00, 0x02}, "VECTOR_E131_DATA_PACKET"},
                             {44, {'R', 'o', 'o', 'm', ' ', 'A', 0x00}, "source name"},
                             {107, {0x00}, "source name's last byte"},
                             {108, {150}, "priority"},
                             {109, {0x00, 0x00}, "synchronisation address"},
                             {111, {0x7f}, "sequence number"},
                             {112, {0x40}, "options: stream terminated"},
                             {113, {0x12, 0x34}, "universe"},
                             {115, {0x72, 0x0b}, "DMP flags and length 523"},
                             {117, {0x02}, "VECTOR_DMP_SET_PROPERTY"},
                             {118, {0xa1}, "address and data type"},
                             {119, {0x00, 0x00}, "first property address"},
                             {121, {0x00, 0x01}, "address increment"},
                             {123, {0x02, 0x01}, "property value count 513"},
                             {125, {0x00}, "DMX start code"},
                             {126, {0xaa, 0x01, 0x00}, "slots 1 to 3"},
                             {637, {0x55}, "slot 512"},
                         });
    EXPECT_EQ(std::count(packet.begin(), packet.end(), 0xee), 0);
}

TEST(E131PacketTest, ASourceNameOf64BytesOrMoreIsCutToKeepItsEnd) {
    Output output;
    output.sourceName = std::string(80, 'x');
    E131Packet packet;
    buildE131Packet(output, 0, 0, Universe{}, packet);
    EXPECT_EQ(packet[44 + 62], 'x');
    EXPECT_EQ(packet[44 + 63], 0x00);
    EXPECT_EQ(packet[108], 100);  // the default priority follows the name
}

TEST(E131PacketTest, ASynchronisedOutputNamesItsSynchronisationUniverse) {
    Output output;
    output.universe = 2;
    output.synchronised = true;
    output.syncUniverse = 0x0123;
    E131Packet packet;
    buildE131Packet(output, 0, 0, Universe{}, packet);
    expectFields(packet, {{109, {0x01, 0x23}, "synchronisation address"},
                          {112, {0x00}, "options: no force-synchronisation bit"},
                          {113, {0x00, 0x02}, "universe"}});
}

// 49 bytes: the root layer with VECTOR_ROOT_E131_EXTENDED, then the framing layer with
// VECTOR_E131_EXTENDED_SYNCHRONIZATION, its own sequence number, the synchronisation address and
// two reserved bytes; no DMP layer.
TEST(E131PacketTest, TheSynchronisationPacketHoldsItsFieldsAtTheirOffsets) {
    const std::array<std::uint8_t, 16> cid = testCid();
    E131SyncPacket packet;
    packet.fill(0xee);
    buildE131SyncPacket(cid, 0x9a, 0xfa00, packet);
    expectFields(packet, rootLayer({0x70, 0x21}, 0x08));  // 33 bytes, VECTOR_ROOT_E131_EXTENDED
    expectFields(packet, {
                             {38, {0x70, 0x0b}, "framing flags and length 11"},
                             {40, {0x00, 0x00, 0x00, 0x01}, "VECTOR_E131_EXTENDED_SYNCHRONIZATION"},
                             {44, {0x9a}, "sequence number"},
                             {45, {0xfa, 0x00}, "synchronisation address"},
                             {47, {0x00, 0x00}, "reserved"},
                         });
    EXPECT_EQ(packet.size(), 49u);
    EXPECT_EQ(std::count(packet.begin(), packet.end(), 0xee), 0);
}

TEST(ArtSyncPacketTest, HeaderAndTwoZeroAuxiliaryBytes) {
    ArtSyncPacket packet;
    packet.fill(0xee);
    buildArtSyncPacket(packet);
    expectFields(packet, {
                             {0, {'A', 'r', 't', '-', 'N', 'e', 't', 0x00}, "ID"},
                             {8, {0x00, 0x52}, "OpCode OpSync, low byte first"},
                             {10, {0x00, 14}, "protocol version 14"},
                             {12, {0x00}, "Aux1"},
                             {13, {0x00}, "Aux2"},
                         });
    EXPECT_EQ(packet.size(), 14u);
}

TEST(ArtDmxPacketTest, HeaderPortAddressAndSlots) {
    ArtDmxPacket packet;
    packet.fill(0xee);
    buildArtDmxPacket(0x0123, testSlots(), packet);
    expectFields(packet, {
                             {0, {'A', 'r', 't', '-', 'N', 'e', 't', 0x00}, "ID"},
                             {8, {0x00, 0x50}, "OpCode OpDmx, low byte first"},
                             {10, {0x00, 14}, "protocol version 14"},
                             {12, {0x00}, "sequence: not sequenced"},
                             {13, {0x00}, "physical port"},
                             {14, {0x23}, "SubUni: low byte of the port address"},
                             {15, {0x01}, "Net: high seven bits"},
                             {16, {0x02, 0x00}, "length 512, high byte first"},
                             {18, {0xaa, 0x01, 0x00}, "slots 1 to 3"},
                             {529, {0x55}, "slot 512"},
                         });
    EXPECT_EQ(packet.size(), 530u);
}

TEST(E131MulticastTest, GroupIsTheUniverseInTheLastTwoOctets) {
    EXPECT_EQ(e131MulticastAddress(1), "239.255.0.1");
    EXPECT_EQ(e131MulticastAddress(0x1234), "239.255.18.52");
    EXPECT_EQ(e131MulticastAddress(63999), "239.255.249.255");
}

}  // namespace
}  // namespace room

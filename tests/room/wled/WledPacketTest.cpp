// DDP and WLED realtime packets byte by byte against their published layouts, at the sizes where
// they split: one pixel, a full packet and one more.
#include "wled/WledPackets.h"

#include <gtest/gtest.h>

namespace room {
namespace {

std::vector<std::uint8_t> pixels(int count) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < count; ++i) {
        rgb.insert(rgb.end(),
                   {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xab});
    }
    return rgb;
}

Packet header(const Packet& packet, std::size_t bytes) {
    return Packet(packet.begin(), packet.begin() + static_cast<long>(bytes));
}

TEST(WledPacketTest, DdpCarries480PixelsAPacketAndPushesOnTheLast) {
    struct Case {
        int pixels;
        std::vector<Packet> headers;  // the 10 header bytes of each packet
    };
    const Case cases[] = {
        {1, {{0x41, 1, 0x0b, 1, 0, 0, 0, 0, 0, 3}}},
        {480, {{0x41, 1, 0x0b, 1, 0, 0, 0, 0, 0x05, 0xa0}}},
        {481,
         {{0x40, 1, 0x0b, 1, 0, 0, 0, 0, 0x05, 0xa0}, {0x41, 2, 0x0b, 1, 0, 0, 0x05, 0xa0, 0, 3}}},
        {961,
         {{0x40, 1, 0x0b, 1, 0, 0, 0, 0, 0x05, 0xa0},
          {0x40, 2, 0x0b, 1, 0, 0, 0x05, 0xa0, 0x05, 0xa0},
          {0x41, 3, 0x0b, 1, 0, 0, 0x0b, 0x40, 0, 3}}},
    };
    for (const Case& c : cases) {
        const auto rgb = pixels(c.pixels);
        std::uint8_t sequence = 0;
        const std::vector<Packet> packets = ddpPackets(rgb, sequence);
        ASSERT_EQ(packets.size(), c.headers.size()) << c.pixels;
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(header(packets[i], kDdpHeaderBytes), c.headers[i]) << c.pixels << " #" << i;
            data.insert(data.end(), packets[i].begin() + kDdpHeaderBytes, packets[i].end());
        }
        EXPECT_EQ(data, rgb) << c.pixels;
    }
}

TEST(WledPacketTest, DdpSequenceNumbersRunFrom1To15AndNeverUse0) {
    std::uint8_t sequence = 14;
    const auto rgb = pixels(3 * 480);
    const std::vector<Packet> packets = ddpPackets(rgb, sequence);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0][1], 15);
    EXPECT_EQ(packets[1][1], 1);
    EXPECT_EQ(packets[2][1], 2);
}

TEST(WledPacketTest, RealtimeIsDrgbUpTo490PixelsAndDnrgbBeyond) {
    struct Case {
        int pixels;
        std::vector<Packet> headers;
    };
    const Case cases[] = {
        {1, {{2, 7}}},
        {490, {{2, 7}}},
        {491, {{4, 7, 0, 0}, {4, 7, 0x01, 0xe9}}},  // 489 pixels, then from 489
        {979, {{4, 7, 0, 0}, {4, 7, 0x01, 0xe9}, {4, 7, 0x03, 0xd2}}},
    };
    for (const Case& c : cases) {
        const auto rgb = pixels(c.pixels);
        const std::vector<Packet> packets = wledRealtimePackets(rgb, 7);
        ASSERT_EQ(packets.size(), c.headers.size()) << c.pixels;
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const std::size_t size = c.headers[i].size();
            EXPECT_EQ(header(packets[i], size), c.headers[i]) << c.pixels << " #" << i;
            EXPECT_LE(packets[i].size() - size, 3u * kDrgbMaxPixels);
            data.insert(data.end(), packets[i].begin() + static_cast<long>(size), packets[i].end());
        }
        EXPECT_EQ(data, rgb) << c.pixels;
    }
}

}  // namespace
}  // namespace room

// The datagrams that carry a strip's pixels to WLED: DDP (Distributed Display Protocol, UDP 4048)
// and WLED's own UDP realtime protocol (21324), DRGB for a strip that fits one packet and DNRGB
// (with a start index) for longer ones. Pixels are RGB bytes, three per pixel.
#ifndef ROOM_WLEDPACKETS_H
#define ROOM_WLEDPACKETS_H

#include <cstdint>
#include <vector>

namespace room {

using Packet = std::vector<std::uint8_t>;

// DDP's 10-byte header: flags (version 1, push on the last packet of a frame), a sequence number
// (1..15, 0 means unsequenced), the data type (RGB, 8 bits each), the destination (1, the
// display), the data offset in bytes (32 bits) and the data length (16 bits), both big-endian.
constexpr std::size_t kDdpHeaderBytes = 10;
constexpr std::uint8_t kDdpVersion1 = 0x40;
constexpr std::uint8_t kDdpPush = 0x01;
constexpr std::uint8_t kDdpTypeRgb8 = 0x0b;  // 00 001 011: RGB, 8 bits per channel
constexpr std::uint8_t kDdpDisplay = 1;

// WLED realtime: byte 0 the protocol, byte 1 the seconds before WLED returns to its own effects
// (255: never), then DRGB's pixels from 0, or DNRGB's start index (16 bits) and its pixels.
constexpr std::uint8_t kWledDrgb = 2;
constexpr std::uint8_t kWledDnrgb = 4;
constexpr int kDrgbMaxPixels = 490;
constexpr int kDnrgbMaxPixels = 489;

// The packets of one frame: rgb holds the strip's pixels (3 bytes each). sequence is advanced
// per packet, staying within 1..15.
std::vector<Packet> ddpPackets(const std::vector<std::uint8_t>& rgb, std::uint8_t& sequence);
std::vector<Packet> wledRealtimePackets(const std::vector<std::uint8_t>& rgb,
                                        std::uint8_t timeoutSeconds);

}  // namespace room

#endif

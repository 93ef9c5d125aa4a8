// Packets cut at the protocols' limits: 480 pixels a DDP packet (WLED's own split), 490 in DRGB,
// 489 a DNRGB packet.
#include "WledPackets.h"

#include "Patch.h"
#include "net/ByteOrder.h"

#include <algorithm>

namespace room {

std::vector<Packet> ddpPackets(const std::vector<std::uint8_t>& rgb, std::uint8_t& sequence) {
    std::vector<Packet> packets;
    const std::size_t step = 3 * kDdpPixelsPerPacket;
    for (std::size_t offset = 0; offset < rgb.size(); offset += step) {
        const std::size_t length = std::min(step, rgb.size() - offset);
        Packet packet(kDdpHeaderBytes + length);
        const bool last = offset + length == rgb.size();
        sequence = static_cast<std::uint8_t>(sequence % 15 + 1);
        packet[0] = static_cast<std::uint8_t>(kDdpVersion1 | (last ? kDdpPush : 0));
        packet[1] = sequence;
        packet[2] = kDdpTypeRgb8;
        packet[3] = kDdpDisplay;
        put32(&packet[4], static_cast<std::uint32_t>(offset));
        put16(&packet[8], static_cast<std::uint16_t>(length));
        std::copy(rgb.begin() + offset, rgb.begin() + offset + length,
                  packet.begin() + kDdpHeaderBytes);
        packets.push_back(std::move(packet));
    }
    return packets;
}

std::vector<Packet> wledRealtimePackets(const std::vector<std::uint8_t>& rgb,
                                        std::uint8_t timeoutSeconds) {
    std::vector<Packet> packets;
    const std::size_t pixels = rgb.size() / 3;
    if (pixels <= static_cast<std::size_t>(kDrgbMaxPixels)) {
        Packet packet{kWledDrgb, timeoutSeconds};
        packet.insert(packet.end(), rgb.begin(), rgb.end());
        packets.push_back(std::move(packet));
        return packets;
    }
    for (std::size_t first = 0; first < pixels; first += kDnrgbMaxPixels) {
        const std::size_t count = std::min<std::size_t>(kDnrgbMaxPixels, pixels - first);
        Packet packet(4);
        packet[0] = kWledDnrgb;
        packet[1] = timeoutSeconds;
        put16(&packet[2], static_cast<std::uint16_t>(first));
        packet.insert(packet.end(), rgb.begin() + 3 * first, rgb.begin() + 3 * (first + count));
        packets.push_back(std::move(packet));
    }
    return packets;
}

}  // namespace room

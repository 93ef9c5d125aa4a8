// ArtDmx per universe; ArtSync once per node (address and port), after all of its data.
#include "ArtNetOutput.h"

#include "ArtNetPackets.h"

#include <set>
#include <utility>

namespace room {

void ArtNetOutput::sendUniverse(Destination& destination, const Universe& slots) {
    ArtDmxPacket packet;
    buildArtDmxPacket(destination.output.universe, slots, packet);
    sendPacket(destination, packet.data(), packet.size());
}

void ArtNetOutput::afterFrame(const std::vector<std::size_t>& sent) {
    std::set<std::pair<std::array<std::uint8_t, 4>, std::uint16_t>> nodes;
    ArtSyncPacket packet;
    buildArtSyncPacket(packet);
    for (std::size_t i : sent) {
        Destination& destination = destinations_[i];
        if (destination.output.synchronised &&
            nodes.insert({destination.address.bytes, destination.output.port}).second) {
            sendPacket(destination, packet.data(), packet.size());
        }
    }
}

}  // namespace room

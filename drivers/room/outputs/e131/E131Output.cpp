// Sequence numbers per universe, the doubled first packet of a run, synchronisation after the
// data of a frame.
#include "E131Output.h"

#include "E131Packets.h"

#include <set>

namespace room {

void E131Output::sendData(Destination& destination, const Universe& slots, std::uint8_t options) {
    E131Packet packet;
    // A receiver drops packets whose sequence number is equal to or up to 20 behind the last one
    // it saw from this CID, and it keeps that number when a run of ours went silent without
    // ending its stream (a killed player). The first frame of a run therefore goes out twice, 20
    // numbers apart: whatever the receiver remembers, one of the two is new to it, and every
    // later number follows on from there.
    if (destination.fresh) {
        buildE131Packet(destination.output, destination.sequence, options, slots, packet);
        sendPacket(destination, packet.data(), packet.size());
        destination.sequence = static_cast<std::uint8_t>(destination.sequence + 20);
        destination.fresh = false;
    }
    buildE131Packet(destination.output, destination.sequence++, options, slots, packet);
    sendPacket(destination, packet.data(), packet.size());
}

void E131Output::sendUniverse(Destination& destination, const Universe& slots) {
    sendData(destination, slots, 0);
}

void E131Output::afterFrame(const std::vector<std::size_t>& sent) {
    std::set<std::uint16_t> syncUniverses;
    for (std::size_t i : sent) {
        if (destinations_[i].output.synchronised) {
            syncUniverses.insert(destinations_[i].output.syncUniverse);
        }
    }
    for (std::uint16_t universe : syncUniverses) {
        for (std::size_t i = 0; i < destinations_.size(); ++i) {
            Destination& target = destinations_[i];
            if (target.output.universe != universe) {
                continue;
            }
            if (ready(i)) {
                E131SyncPacket packet;
                buildE131SyncPacket(target.output.cid, syncSequences_[universe]++, universe,
                                    packet);
                sendPacket(target, packet.data(), packet.size());
            }
            break;  // the first output of the universe carries its synchronisation
        }
    }
}

void E131Output::endStream() {
    const Universe zeros{};
    for (int packet = 0; packet < kTerminatedPackets; ++packet) {
        for (std::size_t i = 0; i < destinations_.size(); ++i) {
            if (ready(i)) {
                sendData(destinations_[i], zeros, kE131StreamTerminated);
            }
        }
    }
}

}  // namespace room

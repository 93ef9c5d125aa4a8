// Sequence numbers per universe, the doubled first packet of a run, synchronisation after the
// data of a frame.
#include "E131Output.h"

#include "E131Packets.h"

#include <map>
#include <set>
#include <utility>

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
    // Per synchronisation universe, who must hear it: the universe's own output, and every
    // unicast receiver of an output synchronised to it (a multicast receiver joins the
    // synchronisation universe's own group, which its output reaches).
    std::map<std::uint16_t, std::vector<std::size_t>> receivers;
    for (std::size_t i : sent) {
        const Output& output = destinations_[i].output;
        if (!output.synchronised) {
            continue;
        }
        std::vector<std::size_t>& list = receivers[output.syncUniverse];
        if (list.empty()) {
            for (std::size_t own = 0; own < destinations_.size(); ++own) {
                if (destinations_[own].output.universe == output.syncUniverse) {
                    list.push_back(own);
                    break;
                }
            }
        }
        if (!output.multicast) {
            list.push_back(i);
        }
    }
    for (const auto& [universe, list] : receivers) {
        const std::uint8_t sequence = syncSequences_[universe]++;
        std::set<std::pair<std::array<std::uint8_t, 4>, std::uint16_t>> reached;
        for (std::size_t i : list) {
            Destination& target = destinations_[i];
            if (ready(i) && reached.insert({target.address.bytes, target.output.port}).second) {
                E131SyncPacket packet;
                buildE131SyncPacket(target.output.cid, sequence, universe, packet);
                sendPacket(target, packet.data(), packet.size());
            }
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

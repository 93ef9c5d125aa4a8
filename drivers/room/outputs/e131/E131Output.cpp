// Sequence numbers per universe, the doubled first packet of a run, synchronisation after the
// data of a frame.
#include "E131Output.h"

#include "E131Packets.h"

#include <map>
#include <set>
#include <tuple>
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
    // A receiver acts on a synchronisation packet only from the source (CID) whose data it holds,
    // so every synchronised output sends it with its own CID: unicast to its own receiver, and
    // with multicast to the synchronisation universe's group, which its receivers join. One
    // packet per source, synchronisation universe and place, and one sequence number per source
    // and synchronisation universe and frame.
    using Source = std::pair<std::array<std::uint8_t, 16>, std::uint16_t>;
    std::set<Source> sources;
    std::set<std::tuple<Source, std::array<std::uint8_t, 4>, std::uint16_t>> reached;
    for (std::size_t i : sent) {
        Destination& destination = destinations_[i];
        const Output& output = destination.output;
        if (!output.synchronised) {
            continue;
        }
        Ipv4Address to = destination.address;
        if (output.multicast) {
            numericIpv4(e131MulticastAddress(output.syncUniverse), to);
        }
        const Source source{output.cid, output.syncUniverse};
        if (!reached.insert({source, to.bytes, output.port}).second) {
            continue;
        }
        sources.insert(source);
        E131SyncPacket packet;
        buildE131SyncPacket(output.cid, syncSequences_[source], output.syncUniverse, packet);
        sendPacketTo(destination, to, packet.data(), packet.size());
    }
    for (const Source& source : sources) {
        ++syncSequences_[source];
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

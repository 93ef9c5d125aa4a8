// Universes at their own rates from one frame loop: each frame, the universes that are due are
// rendered and sent, and the protocol may follow them with a synchronisation packet.
#include "DmxOutput.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace room {

DmxOutput::DmxOutput(const Patch& patch, std::vector<std::size_t> outputs, std::string patchName,
                     std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems)
    : destinations_(patch, outputs, std::move(patchName), "the room sends nothing on this output",
                    std::move(socket), std::move(problems)),
      patch_(patch) {}

bool DmxOutput::open(std::string& error) {
    return destinations_.open(error);
}

bool DmxOutput::sendPacket(Destination& destination, const std::uint8_t* bytes, std::size_t size) {
    return destinations_.send(destination, destination.address, bytes, size);
}

bool DmxOutput::sendPacketTo(Destination& destination, const Ipv4Address& address,
                             const std::uint8_t* bytes, std::size_t size) {
    return destinations_.send(destination, address, bytes, size);
}

void DmxOutput::begin(double now) {
    for (Destination& destination : destinations_) {
        destination.fresh = true;
        destination.reported = false;
        destination.nextDue = now;
    }
}

double DmxOutput::nextDue() const {
    double earliest = std::numeric_limits<double>::infinity();
    for (const Destination& destination : destinations_) {
        earliest = std::min(earliest, destination.nextDue);
    }
    return earliest;
}

void DmxOutput::send(const Frame& frame) {
    sent_.clear();
    Universe slots;
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        Destination& destination = destinations_[i];
        if (destination.nextDue > frame.now) {
            continue;
        }
        if (ready(i)) {
            renderUniverse(patch_, frame, destination.fixtures, slots);
            sendUniverse(destination, slots);
            sent_.push_back(i);
        }
        const double period = 1.0 / destination.output.refreshHz;
        // After a stall, go on from now instead of sending the missed frames at once.
        const double next = destination.nextDue + period;
        destination.nextDue = next > frame.now ? next : frame.now + period;
    }
    if (!sent_.empty()) {
        afterFrame(sent_);
    }
}

void DmxOutput::sendZeros() {
    const Universe zeros{};
    sent_.clear();
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        if (ready(i)) {
            sendUniverse(destinations_[i], zeros);
            sent_.push_back(i);
        }
    }
    if (!sent_.empty()) {
        afterFrame(sent_);
    }
}

void DmxOutput::end() {
    // A receiver keeps the last values of a source that stops: zeros first, then the end.
    double slowest = 0.0;
    for (const Destination& destination : destinations_) {
        slowest = std::max(slowest, 1.0 / destination.output.refreshHz);
    }
    for (int frame = 0; frame < kZeroFrames; ++frame) {
        if (frame > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(slowest, 0.05)));
        }
        sendZeros();
    }
    endStream();
}

}  // namespace room

// Universes at their own rates from one frame loop: each frame, the universes that are due are
// rendered and sent, and the protocol may follow them with a synchronisation packet.
#include "DmxOutput.h"

#include "MessageText.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace room {

bool SharedUdpSocket::open(std::string& error) {
    if (sender_ == nullptr) {
        sender_ = openUdpSender(error);
    }
    return sender_ != nullptr;
}

DmxOutput::DmxOutput(const Patch& patch, std::vector<std::size_t> outputs, std::string patchName,
                     std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems)
    : patch_(patch),
      patchName_(std::move(patchName)),
      socket_(std::move(socket)),
      problems_(std::move(problems)) {
    std::vector<std::string> hosts;
    for (std::size_t index : outputs) {
        Destination destination;
        destination.output = patch.outputs[index];
        destination.fixtures = fixturesOn(patch, index);
        hosts.push_back(destination.output.host);
        destinations_.push_back(std::move(destination));
    }
    lookups_ = std::make_unique<HostLookups>(std::move(hosts));
}

bool DmxOutput::open(std::string& error) {
    if (!socket_->open(error)) {
        return false;
    }
    // destinations_[i].output never changes after construction: read on the resolver thread.
    lookups_->start([this](std::size_t i, const std::string& reason) {
        const Output& output = destinations_[i].output;
        problems_(hostNotFound(patchName_, output.name, output.host, reason,
                               "the room sends nothing on this output"));
    });
    return true;
}

bool DmxOutput::ready(std::size_t index) {
    Destination& destination = destinations_[index];
    if (!destination.known) {
        destination.known = lookups_->known(index, destination.address);
    }
    return destination.known;
}

bool DmxOutput::sendPacket(Destination& destination, const std::uint8_t* bytes, std::size_t size) {
    return sendPacketTo(destination, destination.address, bytes, size);
}

bool DmxOutput::sendPacketTo(Destination& destination, const Ipv4Address& address,
                             const std::uint8_t* bytes, std::size_t size) {
    std::string error;
    if (socket_->sender().send(address, destination.output.port, bytes, size, error)) {
        return true;
    }
    if (!destination.reported) {
        destination.reported = true;
        problems_("output " + quoted(destination.output.name) + ": cannot send: " + error);
    }
    return false;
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

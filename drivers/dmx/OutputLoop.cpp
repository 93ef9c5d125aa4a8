// One thread for all outputs: it wakes at the earliest due frame, builds the universes once and
// sends those that are due.
#include "OutputLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace dmx {

OutputLoop::OutputLoop(std::vector<Output> outputs, FrameSource source, ProblemSink problems)
    : source_(std::move(source)), problems_(std::move(problems)) {
    for (Output& output : outputs) {
        destinations_.push_back(Destination{std::move(output), nullptr});
    }
}

OutputLoop::~OutputLoop() {
    stop();
}

double OutputLoop::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool OutputLoop::start(std::string& error) {
    if (running()) {
        return true;
    }
    for (Destination& destination : destinations_) {
        if (destination.sender != nullptr) {
            continue;
        }
        const Output& output = destination.output;
        const std::string host =
            output.multicast ? e131MulticastAddress(output.universe) : output.host;
        std::string reason;
        destination.sender = openUdpSender(host, output.port, reason);
        if (destination.sender == nullptr) {
            error = "output \"" + output.name + "\": " + reason;
            return false;
        }
    }
    const double start = now();
    for (Destination& destination : destinations_) {
        destination.fresh = true;
        destination.reported = false;
        destination.nextDue = start;
    }
    stopRequested_ = false;
    thread_ = std::thread(&OutputLoop::run, this);
    return true;
}

void OutputLoop::stop() {
    if (!running()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool OutputLoop::waitUntil(double time) {
    std::unique_lock<std::mutex> lock(mutex_);
    // At most a second: a wait of "forever" (no outputs) would overflow the clock's type.
    const double wait = std::clamp(time - now(), 0.0, 1.0);
    wake_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopRequested_; });
    return !stopRequested_;
}

void OutputLoop::send(Destination& destination, const Universe& slots, std::uint8_t options) {
    std::string error;
    bool sent = true;
    if (destination.output.protocol == Protocol::E131) {
        E131Packet packet;
        // A receiver drops packets whose sequence number is equal to or up to 20 behind the last
        // one it saw from this CID, and it keeps that number when a run of ours went silent
        // without ending its stream (a killed player). The first frame of a run therefore goes
        // out twice, 20 numbers apart: whatever the receiver remembers, one of the two is new to
        // it, and every later number follows on from there.
        if (destination.fresh) {
            buildE131Packet(destination.output, destination.sequence, options, slots, packet);
            sent = destination.sender->send(packet.data(), packet.size(), error);
            destination.sequence = static_cast<std::uint8_t>(destination.sequence + 20);
            destination.fresh = false;
        }
        buildE131Packet(destination.output, destination.sequence++, options, slots, packet);
        sent = destination.sender->send(packet.data(), packet.size(), error) && sent;
    } else {
        ArtDmxPacket packet;
        buildArtDmxPacket(destination.output.universe, slots, packet);
        sent = destination.sender->send(packet.data(), packet.size(), error);
    }
    if (!sent && !destination.reported) {
        destination.reported = true;
        problems_("output \"" + destination.output.name + "\": cannot send: " + error);
    }
}

void OutputLoop::sendAll(const std::vector<Universe>& universes, std::uint8_t options) {
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        send(destinations_[i], universes[i], options);
    }
}

void OutputLoop::run() {
    std::vector<Universe> universes(destinations_.size());
    double earliest = now();
    while (waitUntil(earliest)) {
        const double time = now();
        bool built = false;
        earliest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < destinations_.size(); ++i) {
            Destination& destination = destinations_[i];
            if (destination.nextDue <= time) {
                if (!built) {
                    source_(time, universes);
                    built = true;
                }
                send(destination, universes[i], 0);
                const double period = 1.0 / destination.output.refreshHz;
                // After a stall, go on from now instead of sending the missed frames at once.
                const double next = destination.nextDue + period;
                destination.nextDue = next > time ? next : time + period;
            }
            earliest = std::min(earliest, destination.nextDue);
        }
    }
    // A receiver keeps the last values of a source that stops: zeros first, then the end.
    const std::vector<Universe> zeros(destinations_.size(), Universe{});
    double slowest = 0.0;
    for (const Destination& destination : destinations_) {
        slowest = std::max(slowest, 1.0 / destination.output.refreshHz);
    }
    for (int frame = 0; frame < kZeroFrames; ++frame) {
        if (frame > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(slowest, 0.05)));
        }
        sendAll(zeros, 0);
    }
    for (int packet = 0; packet < kTerminatedPackets; ++packet) {
        for (Destination& destination : destinations_) {
            if (destination.output.protocol == Protocol::E131) {
                send(destination, zeros.front(), kE131StreamTerminated);
            }
        }
    }
}

}  // namespace dmx

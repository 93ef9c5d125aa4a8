// One thread for all outputs: it wakes at the earliest due frame, builds the universes once and
// sends those that are due.
#include "OutputLoop.h"

#include "MessageText.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace dmx {

OutputLoop::OutputLoop(std::vector<Output> outputs, std::string patchName, FrameSource source,
                       ProblemSink problems)
    : patchName_(std::move(patchName)), source_(std::move(source)), problems_(std::move(problems)) {
    for (Output& output : outputs) {
        Ipv4Address address;
        const std::string host =
            output.multicast ? e131MulticastAddress(output.universe) : output.host;
        const bool known = numericIpv4(host, address);
        destinations_.push_back(Destination{std::move(output), address});
        lookups_.push_back(known ? Lookup::Known : Lookup::Pending);
        addresses_.push_back(address);
    }
}

OutputLoop::~OutputLoop() {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        resolverEnding_ = true;
    }
    if (resolver_.joinable()) {
        resolver_.join();
    }
}

double OutputLoop::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool OutputLoop::start(std::string& error) {
    if (running()) {
        return true;
    }
    if (sender_ == nullptr) {
        sender_ = openUdpSender(error);
        if (sender_ == nullptr) {
            return false;
        }
    }
    if (!resolver_.joinable()) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Lookup lookup : lookups_) {
            if (lookup == Lookup::Pending) {
                resolver_ = std::thread(&OutputLoop::resolve, this);
                break;
            }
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

void OutputLoop::resolve() {
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (resolverEnding_) {
                return;
            }
            if (lookups_[i] != Lookup::Pending) {
                continue;
            }
        }
        // destinations_[i].output never changes after construction: read without the lock.
        const Output& output = destinations_[i].output;
        Ipv4Address address;
        std::string reason;
        const bool found = lookUpIpv4(output.host, address, reason);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lookups_[i] = found ? Lookup::Known : Lookup::Failed;
            addresses_[i] = address;
        }
        if (!found) {
            problems_(escaped(patchName_) + ": output " + quoted(output.name) +
                      ": field \"destination\": cannot find the host " + quoted(output.host) +
                      ": " + escaped(reason) + "; the DMX driver sends nothing on this output");
        }
    }
}

bool OutputLoop::ready(std::size_t index) {
    Destination& destination = destinations_[index];
    if (!destination.known) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lookups_[index] == Lookup::Known) {
            destination.address = addresses_[index];
            destination.known = true;
        }
    }
    return destination.known;
}

void OutputLoop::send(Destination& destination, const Universe& slots, std::uint8_t options) {
    const Output& output = destination.output;
    const auto sendPacket = [&](const std::uint8_t* bytes, std::size_t size, std::string& error) {
        return sender_->send(destination.address, output.port, bytes, size, error);
    };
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
            sent = sendPacket(packet.data(), packet.size(), error);
            destination.sequence = static_cast<std::uint8_t>(destination.sequence + 20);
            destination.fresh = false;
        }
        buildE131Packet(destination.output, destination.sequence++, options, slots, packet);
        sent = sendPacket(packet.data(), packet.size(), error) && sent;
    } else {
        ArtDmxPacket packet;
        buildArtDmxPacket(destination.output.universe, slots, packet);
        sent = sendPacket(packet.data(), packet.size(), error);
    }
    if (!sent && !destination.reported) {
        destination.reported = true;
        problems_("output " + quoted(output.name) + ": cannot send: " + error);
    }
}

void OutputLoop::sendAll(const std::vector<Universe>& universes, std::uint8_t options) {
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        if (ready(i)) {
            send(destinations_[i], universes[i], options);
        }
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
                if (ready(i)) {
                    send(destination, universes[i], 0);
                }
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
        for (std::size_t i = 0; i < destinations_.size(); ++i) {
            if (destinations_[i].output.protocol == Protocol::E131 && ready(i)) {
                send(destinations_[i], zeros.front(), kE131StreamTerminated);
            }
        }
    }
}

}  // namespace dmx

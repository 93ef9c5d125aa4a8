// The destinations of a UDP output (DmxOutput, WledOutput): each patch output with its fixtures
// and its address, looked up through HostLookups on the output's resolver thread, and datagrams
// to them from the one socket that every UDP output of a driver shares.
#ifndef ROOM_UDPDESTINATIONS_H
#define ROOM_UDPDESTINATIONS_H

#include "HostLookups.h"
#include "MessageText.h"
#include "Patch.h"
#include "RoomOutput.h"
#include "UdpSender.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace room {

// One socket that every UDP output of a driver sends from, opened by the first that needs it.
class SharedUdpSocket {
  public:
    bool open(std::string& error);
    UdpSender& sender() { return *sender_; }

  private:
    std::unique_ptr<UdpSender> sender_;
};

// What every destination holds; an output's own state per destination derives from it.
struct UdpDestination {
    Output output;
    std::vector<std::size_t> fixtures;  // the fixtures patched on this output
    Ipv4Address address;                // the frame thread's copy, valid once known is set
    bool known = false;
    bool reported = false;  // a send failed in this run and was reported
};

// Destination derives from UdpDestination. Entries are made at construction and never added
// or removed, so the resolver thread may read their outputs; it is joined when this is destroyed.
template <typename Destination>
class UdpDestinations {
  public:
    // outputs: the indices into patch.outputs; patchName names the patch in messages and
    // consequence says what the room does without a destination that is not found.
    UdpDestinations(const Patch& patch, const std::vector<std::size_t>& outputs,
                    std::string patchName, std::string consequence,
                    std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems)
        : patchName_(std::move(patchName)),
          consequence_(std::move(consequence)),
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
    UdpDestinations(const UdpDestinations&) = delete;
    UdpDestinations& operator=(const UdpDestinations&) = delete;

    // Opens the shared socket and starts the look-ups of host names.
    bool open(std::string& error) {
        if (!socket_->open(error)) {
            return false;
        }
        // destinations_[i].output never changes after construction: read on the resolver thread.
        lookups_->start([this](std::size_t i, const std::string& reason) {
            const Output& output = destinations_[i].output;
            problems_(hostNotFound(patchName_, output.name, output.host, reason, consequence_));
        });
        return true;
    }

    // The destination's address is known (looked up by now).
    bool ready(std::size_t index) {
        Destination& destination = destinations_[index];
        if (!destination.known) {
            destination.known = lookups_->known(index, destination.address);
        }
        return destination.known;
    }

    // Sends one datagram to address on the destination's port; the first failure in a run (until
    // reported is cleared) is reported as the destination's.
    bool send(Destination& destination, const Ipv4Address& address, const std::uint8_t* bytes,
              std::size_t size) {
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

    std::size_t size() const { return destinations_.size(); }
    Destination& operator[](std::size_t index) { return destinations_[index]; }
    const Destination& operator[](std::size_t index) const { return destinations_[index]; }
    typename std::vector<Destination>::iterator begin() { return destinations_.begin(); }
    typename std::vector<Destination>::iterator end() { return destinations_.end(); }
    typename std::vector<Destination>::const_iterator begin() const {
        return destinations_.begin();
    }
    typename std::vector<Destination>::const_iterator end() const { return destinations_.end(); }

  private:
    std::string patchName_;
    std::string consequence_;
    std::shared_ptr<SharedUdpSocket> socket_;
    ProblemSink problems_;
    std::vector<Destination> destinations_;
    std::unique_ptr<HostLookups> lookups_;  // per destination; destroyed (joined) first
};

}  // namespace room

#endif

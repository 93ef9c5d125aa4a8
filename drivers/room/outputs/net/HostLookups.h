// The addresses of an output's destinations: those written as IPv4 addresses known at once, host
// names looked up once on a resolver thread of their own, so that no start and no frame waits
// for a resolver. The frame thread asks for an address until it is known.
#ifndef ROOM_HOSTLOOKUPS_H
#define ROOM_HOSTLOOKUPS_H

#include "UdpSender.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace room {

// The one line for a destination not found: patchName, the output and the host, the reason, and
// what the room does without it.
std::string hostNotFound(const std::string& patchName, const std::string& output,
                         const std::string& host, const std::string& reason,
                         const std::string& consequence);

class HostLookups {
  public:
    // Called on the resolver thread with the destination's index and the resolver's reason.
    using FailureSink = std::function<void(std::size_t index, const std::string& reason)>;

    explicit HostLookups(std::vector<std::string> hosts);
    // Waits for a look-up in progress (a resolver cannot be interrupted: at most its time-out).
    ~HostLookups();
    HostLookups(const HostLookups&) = delete;
    HostLookups& operator=(const HostLookups&) = delete;

    // Starts the resolver when a host is a name; starting twice does nothing.
    void start(FailureSink failed);
    // True, with the address, once the destination's address is known.
    bool known(std::size_t index, Ipv4Address& address);

  private:
    enum class Lookup { Known, Pending, Failed };

    void resolve();

    const std::vector<std::string> hosts_;
    FailureSink failed_;
    std::mutex mutex_;  // guards lookups_, addresses_ and ending_
    std::vector<Lookup> lookups_;
    std::vector<Ipv4Address> addresses_;
    bool ending_ = false;
    std::thread resolver_;
};

}  // namespace room

#endif

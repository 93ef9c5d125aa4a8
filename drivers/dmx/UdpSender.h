// The one operating-system service the output needs: datagrams to one IPv4 destination. One
// backend per system (posix/, win32/), picked by the build.
#ifndef DMX_UDPSENDER_H
#define DMX_UDPSENDER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dmx {

class UdpSender {
  public:
    virtual ~UdpSender() = default;
    // Sends one datagram. False, with the system's reason in error, when it was not sent.
    virtual bool send(const std::uint8_t* bytes, std::size_t size, std::string& error) = 0;
};

// A sender to host (a name or an IPv4 address) and port; broadcast addresses are allowed, and a
// multicast group is sent to with a time-to-live of 1 (it never leaves the local network). None,
// with the host and the system's reason in error, when the host is unknown or no socket can be
// made.
std::unique_ptr<UdpSender> openUdpSender(const std::string& host, std::uint16_t port,
                                         std::string& error);

}  // namespace dmx

#endif

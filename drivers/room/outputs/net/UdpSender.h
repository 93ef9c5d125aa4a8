// The operating-system services the output needs: IPv4 addresses from the patch's destinations,
// and datagrams to them from one socket. One backend per system (posix/, win32/), picked by the
// build.
#ifndef ROOM_UDPSENDER_H
#define ROOM_UDPSENDER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace room {

struct Ipv4Address {
    std::array<std::uint8_t, 4> bytes{};  // in network order: 127, 0, 0, 1
};

// The address when host is written as one ("192.168.1.20"). Never asks a resolver: false, and
// address untouched, for anything else.
bool numericIpv4(const std::string& host, Ipv4Address& address);

// The first IPv4 address of the host name. Asks the system's resolver and may block for its
// time-out (seconds): never call it on the host's thread. False with the resolver's reason.
bool lookUpIpv4(const std::string& host, Ipv4Address& address, std::string& reason);

class UdpSender {
  public:
    virtual ~UdpSender() = default;
    // Sends one datagram to address and port. False, with the system's reason in error, when it
    // was not sent.
    virtual bool send(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* bytes,
                      std::size_t size, std::string& error) = 0;
};

// One socket for datagrams to any number of destinations: broadcast addresses are allowed, a
// multicast group is sent to with a time-to-live of 1 (it never leaves the local network), and
// the socket is not inherited by programs the host starts (close-on-exec; not inheritable on
// Windows). None, with the system's reason in error, when no socket can be made.
std::unique_ptr<UdpSender> openUdpSender(std::string& error);

}  // namespace room

#endif

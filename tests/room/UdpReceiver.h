// A UDP socket on 127.0.0.1 with a port of its own, receiving what the driver sends, so that
// tests see the real datagrams without taking the protocols' fixed ports.
#ifndef IMMERSA_TESTS_ROOM_UDPRECEIVER_H
#define IMMERSA_TESTS_ROOM_UDPRECEIVER_H

#include <cstdint>
#include <string>
#include <vector>

namespace immersa::test {

class UdpReceiver {
  public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    std::uint16_t port() const { return port_; }
    // The next datagram, or an empty one after timeoutMs without any.
    std::vector<std::uint8_t> receive(int timeoutMs = 2000);

  private:
    std::intptr_t socket_ = -1;  // a descriptor, or a Windows SOCKET
    std::uint16_t port_ = 0;
};

}  // namespace immersa::test

#endif

// BSD sockets: bound to port 0 so that the system picks a free one.
#include "UdpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace immersa::test {

UdpReceiver::UdpReceiver() {
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    socket_ = descriptor;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (descriptor < 0 ||
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot open a UDP socket on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() {
    ::close(static_cast<int>(socket_));
}

std::vector<std::uint8_t> UdpReceiver::receive(int timeoutMs) {
    const int descriptor = static_cast<int>(socket_);
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) != 1) {
        return {};
    }
    std::vector<std::uint8_t> datagram(2048);
    const ssize_t size = ::recv(descriptor, datagram.data(), datagram.size(), 0);
    datagram.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return datagram;
}

}  // namespace immersa::test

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
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot open a UDP socket on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() {
    ::close(socket_);
}

std::vector<std::uint8_t> UdpReceiver::receive(int timeoutMs) {
    pollfd ready{socket_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) != 1) {
        return {};
    }
    std::vector<std::uint8_t> datagram(2048);
    const ssize_t size = ::recv(socket_, datagram.data(), datagram.size(), 0);
    datagram.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return datagram;
}

}  // namespace immersa::test

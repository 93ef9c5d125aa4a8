// Windows Sockets: bound to port 0 so that the system picks a free one; select bounds the wait.
#include "../UdpReceiver.h"

#include <winsock2.h>

#include <stdexcept>

namespace immersa::test {

UdpReceiver::UdpReceiver() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        throw std::runtime_error("Windows Sockets did not start");
    }
    const SOCKET handle = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (handle == INVALID_SOCKET ||
        ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (handle != INVALID_SOCKET) {
            closesocket(handle);
        }
        WSACleanup();
        throw std::runtime_error("cannot open a UDP socket on 127.0.0.1");
    }
    socket_ = static_cast<std::intptr_t>(handle);
    port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() {
    closesocket(static_cast<SOCKET>(socket_));
    WSACleanup();
}

std::vector<std::uint8_t> UdpReceiver::receive(int timeoutMs) {
    const SOCKET handle = static_cast<SOCKET>(socket_);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle, &readable);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) {
        return {};
    }
    std::vector<std::uint8_t> datagram(2048);
    const int size = ::recv(handle, reinterpret_cast<char*>(datagram.data()),
                            static_cast<int>(datagram.size()), 0);
    datagram.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return datagram;
}

}  // namespace immersa::test

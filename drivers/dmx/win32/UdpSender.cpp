// Windows Sockets 2.2 behind UdpSender. Each sender starts and ends the socket service itself
// (Windows counts the starts).
#include "UdpSender.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

namespace dmx {

namespace {

std::string socketError(int code) {
    return "Windows Sockets error " + std::to_string(code);
}

class WinsockUdpSender : public UdpSender {
  public:
    WinsockUdpSender(SOCKET socket, const sockaddr_in& destination)
        : socket_(socket), destination_(destination) {}
    ~WinsockUdpSender() override {
        ::closesocket(socket_);
        ::WSACleanup();
    }
    WinsockUdpSender(const WinsockUdpSender&) = delete;
    WinsockUdpSender& operator=(const WinsockUdpSender&) = delete;

    bool send(const std::uint8_t* bytes, std::size_t size, std::string& error) override {
        const int sent =
            ::sendto(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0,
                     reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
        if (sent == static_cast<int>(size)) {
            return true;
        }
        error = sent == SOCKET_ERROR ? socketError(::WSAGetLastError()) : "datagram cut short";
        return false;
    }

  private:
    SOCKET socket_;
    sockaddr_in destination_;
};

}  // namespace

std::unique_ptr<UdpSender> openUdpSender(const std::string& host, std::uint16_t port,
                                         std::string& error) {
    WSADATA data;
    const int started = ::WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) {
        error = "cannot start Windows Sockets: " + socketError(started);
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        error = "cannot find host " + host + ": " + socketError(lookup);
        ::WSACleanup();
        return nullptr;
    }
    sockaddr_in destination{};
    std::memcpy(&destination, found->ai_addr, sizeof destination);
    ::freeaddrinfo(found);
    destination.sin_port = htons(port);

    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        error = "cannot make a UDP socket: " + socketError(::WSAGetLastError());
        ::WSACleanup();
        return nullptr;
    }
    const BOOL yes = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&yes), sizeof yes);
    const DWORD ttl = 1;
    ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
    return std::make_unique<WinsockUdpSender>(s, destination);
}

}  // namespace dmx

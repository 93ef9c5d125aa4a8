// Windows Sockets 2.2 behind UdpSender. The sender and each look-up start and end the socket
// service themselves (Windows counts the starts).
#include "net/UdpSender.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

// Older mingw-w64 headers lack it; Windows 7 SP1 and later know it.
#ifndef WSA_FLAG_NO_HANDLE_INHERIT
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80
#endif

namespace room {

namespace {

std::string socketError(int code) {
    return "Windows Sockets error " + std::to_string(code);
}

// The socket service for the life of one object.
class SocketService {
  public:
    SocketService() {
        WSADATA data;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SocketService() {
        if (started_ == 0) {
            ::WSACleanup();
        }
    }
    SocketService(const SocketService&) = delete;
    SocketService& operator=(const SocketService&) = delete;
    int started() const { return started_; }

  private:
    int started_ = -1;
};

class WinsockUdpSender : public UdpSender {
  public:
    WinsockUdpSender(std::unique_ptr<SocketService> service, SOCKET socket)
        : service_(std::move(service)), socket_(socket) {}
    ~WinsockUdpSender() override { ::closesocket(socket_); }
    WinsockUdpSender(const WinsockUdpSender&) = delete;
    WinsockUdpSender& operator=(const WinsockUdpSender&) = delete;

    bool send(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* bytes,
              std::size_t size, std::string& error) override {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port);
        std::memcpy(&destination.sin_addr, address.bytes.data(), address.bytes.size());
        const int sent =
            ::sendto(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0,
                     reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        if (sent == static_cast<int>(size)) {
            return true;
        }
        error = sent == SOCKET_ERROR ? socketError(::WSAGetLastError()) : "datagram cut short";
        return false;
    }

  private:
    std::unique_ptr<SocketService> service_;  // outlives the socket
    SOCKET socket_;
};

}  // namespace

bool numericIpv4(const std::string& host, Ipv4Address& address) {
    SocketService service;
    in_addr parsed{};
    if (service.started() != 0 || ::inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return false;
    }
    std::memcpy(address.bytes.data(), &parsed, address.bytes.size());
    return true;
}

bool lookUpIpv4(const std::string& host, Ipv4Address& address, std::string& reason) {
    SocketService service;
    if (service.started() != 0) {
        reason = "cannot start Windows Sockets: " + socketError(service.started());
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        reason = socketError(lookup);
        return false;
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    std::memcpy(address.bytes.data(), &ipv4->sin_addr, address.bytes.size());
    ::freeaddrinfo(found);
    return true;
}

std::unique_ptr<UdpSender> openUdpSender(std::string& error) {
    auto service = std::make_unique<SocketService>();
    if (service->started() != 0) {
        error = "cannot start Windows Sockets: " + socketError(service->started());
        return nullptr;
    }
    const SOCKET s =
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        error = "cannot make a UDP socket: " + socketError(::WSAGetLastError());
        return nullptr;
    }
    const BOOL yes = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&yes), sizeof yes);
    const DWORD ttl = 1;
    ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
    return std::make_unique<WinsockUdpSender>(std::move(service), s);
}

}  // namespace room

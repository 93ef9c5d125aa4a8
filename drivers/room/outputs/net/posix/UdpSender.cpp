// BSD sockets behind UdpSender.
#include "net/UdpSender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace room {

namespace {

class PosixUdpSender : public UdpSender {
  public:
    explicit PosixUdpSender(int socket) : socket_(socket) {}
    ~PosixUdpSender() override { ::close(socket_); }
    PosixUdpSender(const PosixUdpSender&) = delete;
    PosixUdpSender& operator=(const PosixUdpSender&) = delete;

    bool send(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* bytes,
              std::size_t size, std::string& error) override {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port);
        std::memcpy(&destination.sin_addr, address.bytes.data(), address.bytes.size());
        const ssize_t sent =
            ::sendto(socket_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&destination),
                     sizeof destination);
        if (sent == static_cast<ssize_t>(size)) {
            return true;
        }
        error = sent < 0 ? std::strerror(errno) : "datagram cut short";
        return false;
    }

  private:
    int socket_;
};

}  // namespace

bool numericIpv4(const std::string& host, Ipv4Address& address) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return false;
    }
    std::memcpy(address.bytes.data(), &parsed, address.bytes.size());
    return true;
}

bool lookUpIpv4(const std::string& host, Ipv4Address& address, std::string& reason) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        reason = lookup == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(lookup);
        return false;
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    std::memcpy(address.bytes.data(), &ipv4->sin_addr, address.bytes.size());
    ::freeaddrinfo(found);
    return true;
}

std::unique_ptr<UdpSender> openUdpSender(std::string& error) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return nullptr;
    }
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    const unsigned char ttl = 1;
    ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    return std::make_unique<PosixUdpSender>(s);
}

}  // namespace room

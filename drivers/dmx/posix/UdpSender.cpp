// BSD sockets behind UdpSender.
#include "UdpSender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dmx {

namespace {

class PosixUdpSender : public UdpSender {
  public:
    PosixUdpSender(int socket, const sockaddr_in& destination)
        : socket_(socket), destination_(destination) {}
    ~PosixUdpSender() override { ::close(socket_); }
    PosixUdpSender(const PosixUdpSender&) = delete;
    PosixUdpSender& operator=(const PosixUdpSender&) = delete;

    bool send(const std::uint8_t* bytes, std::size_t size, std::string& error) override {
        const ssize_t sent =
            ::sendto(socket_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&destination_),
                     sizeof destination_);
        if (sent == static_cast<ssize_t>(size)) {
            return true;
        }
        error = sent < 0 ? std::strerror(errno) : "datagram cut short";
        return false;
    }

  private:
    int socket_;
    sockaddr_in destination_;
};

}  // namespace

std::unique_ptr<UdpSender> openUdpSender(const std::string& host, std::uint16_t port,
                                         std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (lookup != 0 || found == nullptr) {
        error = "cannot find host " + host + ": " + ::gai_strerror(lookup);
        return nullptr;
    }
    sockaddr_in destination{};
    std::memcpy(&destination, found->ai_addr, sizeof destination);
    ::freeaddrinfo(found);
    destination.sin_port = htons(port);

    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return nullptr;
    }
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    const unsigned char ttl = 1;
    ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    return std::make_unique<PosixUdpSender>(s, destination);
}

}  // namespace dmx

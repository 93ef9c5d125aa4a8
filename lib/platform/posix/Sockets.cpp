// TCP connections on BSD sockets: getaddrinfo, connect, poll-bounded receives.
#include "platform/Sockets.h"

#include <cerrno>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace immersa::platform {

bool startSocketService() {
    return true;
}

void endSocketService() {}

std::unique_ptr<TcpConnection> TcpConnection::connect(const std::string& host, std::uint16_t port,
                                                      ConnectFailure& failure) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        failure = ConnectFailure::NotResolved;
        return nullptr;
    }
    std::vector<const addrinfo*> candidates;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        if (address->ai_family == AF_INET) {
            candidates.push_back(address);
        }
    }
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        if (address->ai_family != AF_INET) {
            candidates.push_back(address);
        }
    }
    failure = ConnectFailure::NoAnswer;
    int connected = -1;
    for (const addrinfo* address : candidates) {
        const int descriptor =
            socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (descriptor < 0) {
            failure = ConnectFailure::NoSocket;
            continue;
        }
        if (::connect(descriptor, address->ai_addr, address->ai_addrlen) == 0) {
            connected = descriptor;
            break;
        }
        close(descriptor);
        failure = ConnectFailure::NoAnswer;
    }
    freeaddrinfo(found);
    if (connected < 0) {
        return nullptr;
    }
    failure = ConnectFailure::None;
    return std::unique_ptr<TcpConnection>(new TcpConnection(connected));
}

TcpConnection::~TcpConnection() {
    close(descriptor_);
}

bool TcpConnection::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a peer that went away is an error to report, not a signal that kills the
        // host.
        const ssize_t count =
            send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

ReceiveStatus TcpConnection::receive(char* buffer, std::size_t size, int timeoutMs,
                                     std::size_t& received) {
    pollfd wait{descriptor_, POLLIN, 0};
    int ready;
    while ((ready = poll(&wait, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) {
        return ReceiveStatus::TimedOut;
    }
    if (ready < 0) {
        return ReceiveStatus::Failed;
    }
    ssize_t count;
    while ((count = recv(descriptor_, buffer, size, 0)) < 0 && errno == EINTR) {
    }
    if (count < 0) {
        return ReceiveStatus::Failed;
    }
    if (count == 0) {
        return ReceiveStatus::Closed;
    }
    received = static_cast<std::size_t>(count);
    return ReceiveStatus::Data;
}

}  // namespace immersa::platform

// TCP connections on BSD sockets: getaddrinfo, a connect bounded by poll, poll-bounded receives.
#include "platform/Sockets.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace immersa::platform {

namespace {

int descriptorOf(SocketHandle handle) {
    return static_cast<int>(handle);
}

// Waits for events on descriptor for at most timeoutMs, retrying after signals. The poll result.
int waitFor(int descriptor, short events, int timeoutMs) {
    pollfd wait{descriptor, events, 0};
    int ready;
    while ((ready = poll(&wait, 1, timeoutMs < 0 ? 0 : timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready;
}

// Connects descriptor to address within timeoutMs: a non-blocking connect, a wait for the socket
// to become writable, then the connect's own result. The descriptor is blocking again afterwards.
ConnectFailure connectWithin(int descriptor, const addrinfo& address, int timeoutMs) {
    const int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        return ConnectFailure::NoSocket;
    }
    ConnectFailure result = ConnectFailure::None;
    if (::connect(descriptor, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            result = ConnectFailure::Refused;
        } else {
            const int ready = waitFor(descriptor, POLLOUT, timeoutMs);
            int error = 0;
            socklen_t length = sizeof error;
            if (ready == 0) {
                result = ConnectFailure::TimedOut;
            } else if (ready < 0 ||
                       getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                       error != 0) {
                result = ConnectFailure::Refused;
            }
        }
    }
    if (result == ConnectFailure::None && fcntl(descriptor, F_SETFL, flags) < 0) {
        result = ConnectFailure::NoSocket;
    }
    return result;
}

}  // namespace

bool startSocketService() {
    return true;  // the system's sockets are always on
}

void endSocketService() {}

std::unique_ptr<TcpConnection> TcpConnection::connect(const std::string& host, std::uint16_t port,
                                                      int timeoutMs, ConnectFailure& failure) {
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
    // The most telling reason wins: an address that gave no answer says more than one that
    // refused, and either says more than a socket that could not be made.
    failure = ConnectFailure::NoSocket;
    int connected = -1;
    for (const addrinfo* address : candidates) {
        const int descriptor =
            socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (descriptor < 0) {
            continue;
        }
        const ConnectFailure attempt = connectWithin(descriptor, *address, timeoutMs);
        if (attempt == ConnectFailure::None) {
            connected = descriptor;
            break;
        }
        close(descriptor);
        if (attempt == ConnectFailure::TimedOut ||
            (attempt == ConnectFailure::Refused && failure != ConnectFailure::TimedOut)) {
            failure = attempt;
        }
    }
    freeaddrinfo(found);
    if (connected < 0) {
        return nullptr;
    }
    failure = ConnectFailure::None;
    return std::unique_ptr<TcpConnection>(new TcpConnection(connected));
}

TcpConnection::~TcpConnection() {
    close(descriptorOf(handle_));
}

bool TcpConnection::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a peer that went away is an error to report, not a signal that kills the
        // host.
        const ssize_t count =
            send(descriptorOf(handle_), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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
    const int ready = waitFor(descriptorOf(handle_), POLLIN, timeoutMs);
    if (ready == 0) {
        return ReceiveStatus::TimedOut;
    }
    if (ready < 0) {
        return ReceiveStatus::Failed;
    }
    ssize_t count;
    while ((count = recv(descriptorOf(handle_), buffer, size, 0)) < 0 && errno == EINTR) {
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

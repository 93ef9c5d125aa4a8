// TCP connections on POSIX: a non-blocking connect bounded in time, non-blocking reads, writes
// that never raise SIGPIPE.
#include "../TcpSocket.h"

#include "StreamDescriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace immersa::tool::platform {

namespace {

// Connects fd to address within timeoutMs; the system's reason in problem when it fails.
bool connectWithin(int fd, const addrinfo& address, int timeoutMs, std::string& problem) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        problem = std::strerror(errno);
        return false;
    }
    pollfd writable{fd, POLLOUT, 0};
    const int ready = poll(&writable, 1, timeoutMs);
    if (ready <= 0) {
        problem = ready == 0 ? "no answer within " + std::to_string(timeoutMs) + " ms"
                             : std::strerror(errno);
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        problem = std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, int timeoutMs,
                                              std::string& problem) {
    if (port <= 0 || port > 65535) {
        problem = "no port " + std::to_string(port);
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0) {
        problem = "cannot resolve " + host + ": " + gai_strerror(resolved);
        return nullptr;
    }
    int fd = -1;
    problem = "no address for " + host;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    address->ai_protocol);
        if (fd >= 0 && connectWithin(fd, *address, timeoutMs, problem)) {
            break;
        }
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        return nullptr;
    }
    // Requests are small and answered at once: no waiting for more bytes to fill a segment.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return std::unique_ptr<TcpSocket>(new TcpSocket(fd));
}

int TcpSocket::freeLoopbackPort(std::string& problem) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        problem = std::string("no free port on 127.0.0.1: ") + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return 0;
    }
    close(fd);
    return ntohs(address.sin_port);
}

TcpSocket::~TcpSocket() {
    close(static_cast<int>(handle_));
}

bool TcpSocket::sendAll(const std::string& bytes) {
    return sendAllTo(static_cast<int>(handle_), bytes);
}

ReadCount TcpSocket::readSome(char* buffer, std::size_t capacity) {
    return readSomeFrom(static_cast<int>(handle_), buffer, capacity);
}

}  // namespace immersa::tool::platform

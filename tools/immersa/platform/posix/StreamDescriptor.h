// Writes and reads on a connected stream descriptor (a Unix or a TCP socket), shared by the
// POSIX LocalSocket and TcpSocket: non-blocking reads, writes that never raise SIGPIPE.
#ifndef IMMERSA_TOOLS_PLATFORM_POSIX_STREAMDESCRIPTOR_H
#define IMMERSA_TOOLS_PLATFORM_POSIX_STREAMDESCRIPTOR_H

#include "../WaitHandle.h"

#include <cerrno>
#include <string>

#include <poll.h>
#include <sys/socket.h>

namespace immersa::tool::platform {

// Writes all of bytes, waiting while the peer is slow to read; false when it has gone or has
// read nothing for a second.
inline bool sendAllTo(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            if (poll(&writable, 1, 1000) == 0) {
                return false;  // a peer that reads nothing for a second is gone for us
            }
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Reads what has arrived on the non-blocking fd, without waiting.
inline ReadCount readSomeFrom(int fd, char* buffer, std::size_t capacity) {
    while (true) {
        const ssize_t n = recv(fd, buffer, capacity, 0);
        if (n > 0) {
            return n;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : kReadEnded;
    }
}

}  // namespace immersa::tool::platform

#endif

// Local sockets on POSIX: Unix domain stream sockets, non-blocking reads, writes that never raise
// SIGPIPE.
#include "../LocalSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace immersa::tool::platform {

std::unique_ptr<LocalSocket> LocalSocket::connect(const std::string& path, std::string& problem) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        problem = path.empty() ? "no socket path" : "the socket path is too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        problem = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<LocalSocket>(new LocalSocket(fd));
}

LocalSocket::~LocalSocket() {
    close(static_cast<int>(handle_));
}

bool LocalSocket::sendAll(const std::string& bytes) {
    const int fd = static_cast<int>(handle_);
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

ReadCount LocalSocket::readSome(char* buffer, std::size_t capacity) {
    while (true) {
        const ssize_t n = recv(static_cast<int>(handle_), buffer, capacity, 0);
        if (n > 0) {
            return n;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : kReadEnded;
    }
}

PrivateSocketPath::PrivateSocketPath() {
    std::error_code error;
    const std::string temporary = std::filesystem::temp_directory_path(error).string();
    std::string pattern = (error ? std::string("/tmp") : temporary) + "/immersa-mpv-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {  // a folder of mode 0700: this user's alone
        problem_ =
            "cannot create a folder for mpv's socket in " + temporary + ": " + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    path_ = folder_ + "/mpv.sock";
}

PrivateSocketPath::~PrivateSocketPath() {
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace immersa::tool::platform

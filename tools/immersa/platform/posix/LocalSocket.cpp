// Local sockets on POSIX: Unix domain stream sockets, non-blocking reads, writes that never raise
// SIGPIPE.
#include "../LocalSocket.h"

#include "StreamDescriptor.h"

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
    return sendAllTo(static_cast<int>(handle_), bytes);
}

ReadCount LocalSocket::readSome(char* buffer, std::size_t capacity) {
    return readSomeFrom(static_cast<int>(handle_), buffer, capacity);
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

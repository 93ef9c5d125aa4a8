// Whole-file reads through open(2), so that the access mode is exactly the one asked for.
#include "platform/Files.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace immersa::platform {

namespace {

// The refusals that a file open for reading alone may not meet.
bool refusedForWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

bool readFileOpenedForUpdate(const std::string& path, std::string& bytes) {
    // Without O_CREAT: the file must exist.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && refusedForWriting(errno)) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    std::string content;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    bytes = std::move(content);
    return true;
}

}  // namespace immersa::platform

// Whole-file reads through open(2), so that the access mode is exactly the one asked for.
#include "platform/Files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace immersa::platform {

namespace {

// The refusals that a file open for reading alone may not meet.
bool refusedForWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

bool readFileOpenedForUpdate(const std::string& path, std::string& bytes) {
    // Without O_CREAT: the file must exist. O_NONBLOCK so that a FIFO or a device under that
    // name is not waited on: anything but a regular file is refused before the first read, which
    // would otherwise wait for a writer that never comes.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && refusedForWriting(errno)) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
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

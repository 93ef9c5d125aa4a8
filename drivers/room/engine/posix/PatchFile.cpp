// The patch file through open with O_NONBLOCK (a FIFO opened so returns at once; fstat then
// refuses it) and read, bounded by the size limit.
#include "PatchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace room {

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::uint64_t& size, std::string& reason) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        reason = std::string("cannot open the patch file: ") + std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool done = false;
    if (::fstat(file, &status) != 0) {
        reason = std::string("cannot read the patch file: ") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        reason = "the patch is not a regular file";
    } else {
        size = static_cast<std::uint64_t>(status.st_size);
        // The file may grow while it is read: no more than the limit and one byte are read.
        text.clear();
        char chunk[65536];
        done = true;
        while (size <= maxBytes && text.size() <= maxBytes) {
            const std::size_t ask = std::min(sizeof chunk, maxBytes + 1 - text.size());
            const ssize_t got = ::read(file, chunk, ask);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                reason = std::string("cannot read the patch file: ") + std::strerror(errno);
                done = false;
                break;
            }
            if (got == 0) {
                break;
            }
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(file);
    return done;
}

}  // namespace room

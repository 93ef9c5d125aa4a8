// The one operating-system service the patch reader needs: the bytes of a regular file, read
// without waiting on what is not one (a FIFO, a device) and without reading more than a bound.
// One backend per system (posix/, win32/), picked by the build.
#ifndef ROOM_PATCHFILE_H
#define ROOM_PATCHFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace room {

// The regular file at path (UTF-8): its size as the system reports it, and when that is at most
// maxBytes its content, of which no more than maxBytes + 1 bytes are read (the file may grow
// meanwhile). False with the reason ("cannot open the patch file: ...", "the patch is not a
// regular file") when it cannot be opened, is something else or cannot be read; a FIFO is neither
// waited on nor read.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::uint64_t& size, std::string& reason);

}  // namespace room

#endif

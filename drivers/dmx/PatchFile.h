// The one operating-system service the patch reader needs: the bytes of a regular file, read
// without waiting on what is not one (a FIFO, a device) and without reading more than a bound.
// One backend per system (posix/, win32/), picked by the build.
#ifndef DMX_PATCHFILE_H
#define DMX_PATCHFILE_H

#include <cstddef>
#include <string>

namespace dmx {

// The content of the regular file at path (UTF-8) when it holds at most maxBytes. False with the
// reason in reason ("cannot open ...: No such file or directory", "is not a regular file",
// "holds N bytes, more than ...") otherwise; a FIFO is neither waited on nor read.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::string& reason);

}  // namespace dmx

#endif

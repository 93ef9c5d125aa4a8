// Terminal checks and standard-error silencing through the POSIX descriptors.
#include "Terminal.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

SilencedStream::SilencedStream(int descriptor) : descriptor_(descriptor) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = dup(descriptor_);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, descriptor_);
        close(nothing);
    }
}

SilencedStream::~SilencedStream() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, descriptor_);
        close(saved_);
    }
}

}  // namespace immersa::tool

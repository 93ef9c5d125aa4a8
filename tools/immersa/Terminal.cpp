// Terminal checks and standard-error silencing through the POSIX descriptors.
#include "Terminal.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

SilencedStandardError::SilencedStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDERR_FILENO);
        close(nothing);
    }
}

SilencedStandardError::~SilencedStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

}  // namespace immersa::tool

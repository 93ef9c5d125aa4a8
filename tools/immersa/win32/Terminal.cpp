// Terminal checks and standard-error silencing through the C runtime's descriptors on Windows
// ("NUL" is the null device).
#include "../Terminal.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace immersa::tool {

bool standardOutputIsTerminal() {
    return _isatty(1) != 0;
}

SilencedStream::SilencedStream(int descriptor) : descriptor_(descriptor) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = _dup(descriptor_);
    const int nothing = _open("NUL", _O_WRONLY | _O_NOINHERIT);
    if (nothing >= 0) {
        _dup2(nothing, descriptor_);
        _close(nothing);
    }
}

SilencedStream::~SilencedStream() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_ >= 0) {
        _dup2(saved_, descriptor_);
        _close(saved_);
    }
}

}  // namespace immersa::tool

// The report of an exception stopped at the library's edge: one line, written without allocating
// (the exception may have been a failed allocation).
#include "ExceptionBarrier.h"

#include <cstdio>

namespace immersa {

void reportStoppedException(const char* what, const char* reason) noexcept {
    std::fprintf(stderr, "ImmersaLib: %s failed: %s; carrying on\n", what,
                 reason != nullptr ? reason : "");
    std::fflush(stderr);
}

}  // namespace immersa

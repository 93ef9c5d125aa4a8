// The reports of exceptions stopped at the library's edge and at a driver: one line each,
// written without allocating (the exception may have been a failed allocation).
#include "ExceptionBarrier.h"
#include "DriverCall.h"

#include <cstdio>

namespace immersa {

void reportStoppedException(const char* what, const char* reason) noexcept {
    std::fprintf(stderr, "ImmersaLib: %s failed: %s; carrying on\n", what,
                 reason != nullptr ? reason : "");
    std::fflush(stderr);
}

void reportDriverException(const std::string& fileName, const char* operation,
                           const char* reason) noexcept {
    std::fprintf(stderr, "ImmersaLib: driver %s: %s failed: %s; carrying on\n", fileName.c_str(),
                 operation, reason != nullptr ? reason : "");
    std::fflush(stderr);
}

}  // namespace immersa

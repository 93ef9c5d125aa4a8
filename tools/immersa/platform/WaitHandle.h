// The operating-system handle behind something the follow loop waits on, kept as a plain number
// so that no system header is needed above the backends: a descriptor on POSIX, a HANDLE on
// Windows.
#ifndef IMMERSA_TOOLS_PLATFORM_WAITHANDLE_H
#define IMMERSA_TOOLS_PLATFORM_WAITHANDLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace immersa::tool::platform {

using WaitHandle = std::intptr_t;

// What one non-blocking read gave: bytes (more than 0), nothing yet (0), or the end: the other
// side closed or the read failed (kReadEnded).
using ReadCount = std::ptrdiff_t;
constexpr ReadCount kReadEnded = -1;

// Waits until at least one of handles can be read without blocking (or has been closed), or until
// timeoutMs milliseconds have passed. ready gets one flag per handle. Returns early, with no flag
// set, when a stop is requested (see StopSignals.h) or a signal interrupts the wait.
void waitForInput(const std::vector<WaitHandle>& handles, int timeoutMs, std::vector<bool>& ready);

// A path that reads as an empty file ("/dev/null", "NUL").
const char* emptyFilePath();

}  // namespace immersa::tool::platform

#endif

// The requests from outside to end a run, turned into a flag the command's loop reads: on POSIX
// SIGINT (Ctrl-C), SIGHUP (a closed terminal, a dropped ssh), SIGQUIT (Ctrl-\) and SIGTERM (a
// service manager); on Windows the console's control events (Ctrl-C, Ctrl-Break, a closed console
// window, logoff, shutdown). The loop then ends as it would at the end: devices off, drivers
// destroyed, child processes ended.
#ifndef IMMERSA_TOOLS_PLATFORM_STOPSIGNALS_H
#define IMMERSA_TOOLS_PLATFORM_STOPSIGNALS_H

#include "WaitHandle.h"

#include <atomic>

namespace immersa::tool::platform {

// While the object lives, each of those requests only sets requested() and ends a waitForInput
// under way, whichever thread the system handed it to (a plug-in's thread included); SIGPIPE is
// ignored, so that a write to a closed pipe fails as an error instead of ending the process. One
// object at a time; make it before the facade, so that it outlives the drivers. Destruction
// restores the handling there was before.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const std::atomic<bool>& requested() const;
};

// For waitForInput: a handle that turns readable at a request while a StopSignals object lives
// (POSIX: the read end of a pipe the signal handler writes to); -1 when there is none, and always
// on Windows, whose wait looks at stopRequested() instead.
WaitHandle stopWaitHandle();
bool stopRequested();

}  // namespace immersa::tool::platform

#endif

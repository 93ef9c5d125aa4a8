// Stop requests on POSIX: one sigaction handler for INT, HUP, QUIT and TERM that sets a flag and
// writes a byte to a pipe the follow loop's poll includes (the self-pipe way: a signal that lands
// on another thread does not interrupt the main thread's poll); SIGPIPE ignored.
#include "../StopSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace immersa::tool::platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};
constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// Written by the handler: lock-free, so async-signal-safe.
std::atomic<bool> requestedFlag{false};
std::atomic<int> wakeWriteEnd{-1};
int wakeReadEnd = -1;

struct sigaction previousActions[kSignalCount];
struct sigaction previousPipeAction;

void onStopSignal(int) {
    const int savedErrno = errno;
    requestedFlag = true;
    const int fd = wakeWriteEnd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);  // a full pipe wakes anyway
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    requestedFlag = false;
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeReadEnd = ends[0];
        wakeWriteEnd = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call of the main thread returns with EINTR
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kStopSignals[i], &action, &previousActions[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipeAction);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kStopSignals[i], &previousActions[i], nullptr);
    }
    sigaction(SIGPIPE, &previousPipeAction, nullptr);
    const int writeEnd = wakeWriteEnd.exchange(-1);
    if (writeEnd >= 0) {
        close(writeEnd);
        close(wakeReadEnd);
        wakeReadEnd = -1;
    }
}

const std::atomic<bool>& StopSignals::requested() const {
    return requestedFlag;
}

WaitHandle stopWaitHandle() {
    return wakeReadEnd;
}

bool stopRequested() {
    return requestedFlag;
}

}  // namespace immersa::tool::platform

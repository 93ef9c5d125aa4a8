// Waiting for input on POSIX: one poll over every descriptor, and the stop requests' pipe.
#include "../WaitHandle.h"

#include "../StopSignals.h"

#include <poll.h>

namespace immersa::tool::platform {

void waitForInput(const std::vector<WaitHandle>& handles, int timeoutMs, std::vector<bool>& ready) {
    std::vector<pollfd> descriptors;
    for (const WaitHandle handle : handles) {
        descriptors.push_back({static_cast<int>(handle), POLLIN, 0});
    }
    const WaitHandle stop = stopWaitHandle();
    if (stop >= 0) {
        descriptors.push_back({static_cast<int>(stop), POLLIN, 0});
    }
    ready.assign(handles.size(), false);
    if (poll(descriptors.data(), descriptors.size(), timeoutMs) <= 0) {
        return;  // timed out, or a signal came first
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        ready[i] = (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

const char* emptyFilePath() {
    return "/dev/null";
}

}  // namespace immersa::tool::platform

// Waiting for input on Windows. Anonymous and named pipes opened without overlapped I/O cannot be
// waited on together (nor with sockets), so the wait looks at each handle every millisecond:
// enough for a follower whose ticks are a tenth of a second apart.
#include "../WaitHandle.h"

#include "../StopSignals.h"

#include <winsock2.h>

#include <windows.h>

namespace immersa::tool::platform {

namespace {

// A socket (a player's TCP port) is readable, or closed; anything else is a pipe.
bool readable(WaitHandle handle) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<SOCKET>(handle), &set);
    timeval now{0, 0};
    const int ready = select(0, &set, nullptr, nullptr, &now);
    if (ready >= 0) {
        return ready > 0;
    }
    DWORD available = 0;
    const BOOL peeked =
        PeekNamedPipe(reinterpret_cast<HANDLE>(handle), nullptr, 0, nullptr, &available, nullptr);
    return !peeked || available > 0;  // a broken pipe reads as its end
}

}  // namespace

void waitForInput(const std::vector<WaitHandle>& handles, int timeoutMs, std::vector<bool>& ready) {
    ready.assign(handles.size(), false);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (true) {
        bool any = false;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            ready[i] = readable(handles[i]);
            any = any || ready[i];
        }
        if (any || stopRequested() || GetTickCount64() >= deadline) {
            return;
        }
        Sleep(1);
    }
}

const char* emptyFilePath() {
    return "NUL";
}

}  // namespace immersa::tool::platform

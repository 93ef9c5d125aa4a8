// Waiting for input on Windows. Anonymous and named pipes opened without overlapped I/O cannot be
// waited on together, so the wait looks at each pipe every millisecond: enough for a follower
// whose ticks are a tenth of a second apart.
#include "../WaitHandle.h"

#include "../StopSignals.h"

#include <windows.h>

namespace immersa::tool::platform {

void waitForInput(const std::vector<WaitHandle>& handles, int timeoutMs, std::vector<bool>& ready) {
    ready.assign(handles.size(), false);
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (true) {
        bool any = false;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            DWORD available = 0;
            const BOOL peeked = PeekNamedPipe(reinterpret_cast<HANDLE>(handles[i]), nullptr, 0,
                                              nullptr, &available, nullptr);
            ready[i] = !peeked || available > 0;  // a broken pipe reads as its end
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

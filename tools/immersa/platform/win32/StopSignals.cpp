// Stop requests on Windows: a console control handler, which the system runs on a thread of its
// own. For a closed console window, logoff and shutdown the process ends as soon as the handler
// returns, so the handler holds the system off until the run has ended (StopSignals destroyed)
// or the system's own limit of about five seconds is near.
#include "../StopSignals.h"

#include <windows.h>

namespace immersa::tool::platform {

namespace {

std::atomic<bool> requestedFlag{false};
HANDLE runEnded = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    requestedFlag = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        if (runEnded != nullptr) {
            WaitForSingleObject(runEnded, 4500);
        }
    }
    return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
    requestedFlag = false;
    runEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    if (runEnded != nullptr) {
        SetEvent(runEnded);
        // a handler still waiting on it may be past its wait only after this point: never closed
        // under it, the handle goes with the process
    }
}

const std::atomic<bool>& StopSignals::requested() const {
    return requestedFlag;
}

WaitHandle stopWaitHandle() {
    return -1;
}

bool stopRequested() {
    return requestedFlag;
}

}  // namespace immersa::tool::platform

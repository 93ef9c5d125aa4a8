// The window slot, the module line and the start signal shared by the window backends.
#include "WindowThreadStart.h"

#include "OwnModule.h"

#include <cstdio>
#include <string>

namespace glowpane {

namespace {

std::mutex windowSlotMutex;
bool windowSlotTaken = false;

}  // namespace

bool takeWindowSlot() {
    std::lock_guard<std::mutex> lock(windowSlotMutex);
    if (windowSlotTaken) {
        return false;
    }
    windowSlotTaken = true;
    return true;
}

void giveBackWindowSlot() {
    std::lock_guard<std::mutex> lock(windowSlotMutex);
    windowSlotTaken = false;
}

void announceOwnModule() {
    std::string modulePath;
    printLine(immersa::drivers::findOwnModule(modulePath) ? "Found handle of the module!"
                                                          : "can't retrieve module handle");
}

void printLine(const char* line) {
    // Text and line end in one fwrite, during which no other thread's stdio call gets in. Built
    // on the stack: the window thread must not throw, and its lines are short.
    char whole[512];
    const int length = std::snprintf(whole, sizeof whole, "%s\n", line);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof whole) {
        std::fwrite(whole, 1, static_cast<std::size_t>(length), stdout);
    } else {
        std::printf("%s\n", line);
    }
    std::fflush(stdout);
}

void StartSignal::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    condition_.notify_all();
}

void StartSignal::wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait(lock, [this] { return finished_; });
}

}  // namespace glowpane

// What every window backend's thread does the same way: the process's one window slot, the module
// line it prints, and the signal that its start is over.
#ifndef GLOWPANE_WINDOWTHREADSTART_H
#define GLOWPANE_WINDOWTHREADSTART_H

#include <condition_variable>
#include <mutex>

namespace glowpane {

// The process shows one simulator window at a time: the first driver takes the slot, later ones
// run without a window until it is given back. False when another driver holds it.
bool takeWindowSlot();
void giveBackWindowSlot();

// Finds the plug-in's module and prints whether it was found, as the window thread's first line.
void announceOwnModule();

// One line on standard output, written whole in one call and flushed.
void printLine(const char* line);

// Set once by the window thread when its start is over, however it ended; waited for by others.
class StartSignal {
  public:
    void finish();
    void wait() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    bool finished_ = false;
};

}  // namespace glowpane

#endif

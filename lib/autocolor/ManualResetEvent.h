// A manual-reset event: once set it stays set, waking every waiter, until someone resets it. The
// worker pool and the colour controller hand work to their threads with it.
#ifndef IMMERSA_AUTOCOLOR_MANUALRESETEVENT_H
#define IMMERSA_AUTOCOLOR_MANUALRESETEVENT_H

#include <condition_variable>
#include <mutex>

namespace immersa {

// Not set at creation. Any thread may set, reset and wait.
class ManualResetEvent {
  public:
    ManualResetEvent() = default;
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    // Returns at once while the event is set; otherwise blocks until it is set.
    void wait();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signaled_ = false;
};

}  // namespace immersa

#endif

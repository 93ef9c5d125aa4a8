// The colour controller's frame lock: a mutex that the controller thread, which waits for it
// without limit, always gets before the host, which tries for a moment and otherwise drops its
// frame. A plain mutex lets a host that offers frames back to back take it again and again,
// replacing its own frame each time, so that the controller thread never gets a frame to work on.
#ifndef IMMERSA_AUTOCOLOR_FRAMELOCK_H
#define IMMERSA_AUTOCOLOR_FRAMELOCK_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace immersa {

// The member names are the standard library's, so that std::lock_guard and std::unique_lock
// hold it.
class FrameLock {
  public:
    FrameLock() = default;
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;

    // Waits without limit. Released, the lock goes to such a waiter first.
    void lock();
    // Waits at most limit, and only while nobody waits without limit; false when not taken.
    bool try_lock_for(std::chrono::steady_clock::duration limit);
    void unlock();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int patientWaiters_ = 0;
};

}  // namespace immersa

#endif

// The frame lock on a mutex and a condition variable.
#include "FrameLock.h"

namespace immersa {

void FrameLock::lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    ++patientWaiters_;
    released_.wait(guard, [this] { return !held_; });
    --patientWaiters_;
    held_ = true;
}

bool FrameLock::try_lock_for(std::chrono::steady_clock::duration limit) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!released_.wait_for(guard, limit, [this] { return !held_ && patientWaiters_ == 0; })) {
        return false;
    }
    held_ = true;
    return true;
}

void FrameLock::unlock() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

}  // namespace immersa

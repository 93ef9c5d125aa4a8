// The manual-reset event on a mutex and a condition variable.
#include "ManualResetEvent.h"

namespace immersa {

void ManualResetEvent::set() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signaled_ = true;
    }
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    signaled_ = false;
}

void ManualResetEvent::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signaled_; });
}

}  // namespace immersa

// One message and its number under one lock.
#include "LatestMessage.h"

#include <chrono>

namespace room {

void LatestMessage::publish(std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = std::move(text);
        ++number_;
    }
    changed_.notify_all();
}

bool LatestMessage::waitNewer(std::uint64_t& seen, double timeoutSeconds, std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                      [&] { return closed_ || number_ > seen; });
    if (closed_ || number_ <= seen) {
        return false;
    }
    seen = number_;
    text = text_;
    return true;
}

void LatestMessage::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool LatestMessage::closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

}  // namespace room

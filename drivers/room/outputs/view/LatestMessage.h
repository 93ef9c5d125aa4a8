// The hand-over between the frame thread and the view's HTTP threads: the frame thread replaces
// the one latest message, each stream takes the newest it has not sent. A slow client skips the
// messages it missed; nothing queues up behind it.
#ifndef ROOM_LATESTMESSAGE_H
#define ROOM_LATESTMESSAGE_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace room {

class LatestMessage {
  public:
    // Replaces the message (on the frame thread); never waits for a reader.
    void publish(std::string text);
    // Waits at most timeoutSeconds for a message newer than number seen; true with it (and
    // seen moved on) when there is one, false on time-out or once closed.
    bool waitNewer(std::uint64_t& seen, double timeoutSeconds, std::string& text);
    // Wakes every reader and makes all later waits return false at once.
    void close();
    bool closed();

  private:
    std::mutex mutex_;  // guards everything below
    std::condition_variable changed_;
    std::string text_;
    std::uint64_t number_ = 0;  // 0: nothing published yet
    bool closed_ = false;
};

}  // namespace room

#endif

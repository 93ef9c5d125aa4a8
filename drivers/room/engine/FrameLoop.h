// The frame thread: wakes when the earliest output is due, asks the engine for one frame of the
// room and hands it to every output that is due; when stopped, every output ends its run (zeros,
// end of stream) on this thread before it ends. The driver owns the loop; start and stop come
// from the driver's owner thread only, and the thread has ended when stop (or the destructor)
// returns.
#ifndef ROOM_FRAMELOOP_H
#define ROOM_FRAMELOOP_H

#include "Frame.h"
#include "RoomOutput.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace room {

class FrameLoop {
  public:
    // Fills the frame for the monotonic time now (seconds). Called on the frame thread, never
    // with the loop's own lock held.
    using FrameSource = std::function<void(double now, Frame& frame)>;

    FrameLoop(std::vector<std::unique_ptr<RoomOutput>> outputs, FrameSource source);
    // Stops the thread; the outputs go with the loop.
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Opens the outputs (on the first start) and starts the thread, without waiting for any
    // look-up. False with the reason when an output cannot open; nothing is sent then. Starting
    // twice does nothing.
    bool start(std::string& error);
    // Every output's end of run, then the thread's end. Stopping twice does nothing.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Monotonic seconds, the clock of every frame.
    static double now();

  private:
    void run();
    bool waitUntil(double time);  // false when stop was asked

    std::vector<std::unique_ptr<RoomOutput>> outputs_;
    FrameSource source_;
    bool opened_ = false;
    std::mutex mutex_;  // guards stopRequested_
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::thread thread_;
};

}  // namespace room

#endif

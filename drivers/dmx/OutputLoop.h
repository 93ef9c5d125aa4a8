// The output thread: sends every output's universe at its refresh rate, every frame (receivers
// drop a source after 2.5 s of silence), and on stop sends zeros and then E1.31's
// stream-terminated packets. The driver owns it; start and stop come from the driver's owner
// thread only, and the thread has ended when stop (or the destructor) returns.
#ifndef DMX_OUTPUTLOOP_H
#define DMX_OUTPUTLOOP_H

#include "Packets.h"
#include "Patch.h"
#include "UdpSender.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dmx {

class OutputLoop {
  public:
    // Fills one universe per output for the monotonic time now (seconds). Called on the output
    // thread, never with the loop's own lock held.
    using FrameSource = std::function<void(double now, std::vector<Universe>& universes)>;
    // Called on the output thread with a message when sending fails (once per output and run).
    using ProblemSink = std::function<void(const std::string& message)>;

    // Frames sent as zeros when output stops, before the stream-terminated packets.
    static constexpr int kZeroFrames = 3;
    // E1.31 asks for three stream-terminated packets.
    static constexpr int kTerminatedPackets = 3;

    OutputLoop(std::vector<Output> outputs, FrameSource source, ProblemSink problems);
    ~OutputLoop();
    OutputLoop(const OutputLoop&) = delete;
    OutputLoop& operator=(const OutputLoop&) = delete;

    // Opens the destinations (on the first start) and starts the thread. False with the reason
    // when a destination cannot be opened; nothing is sent then. Starting twice does nothing.
    bool start(std::string& error);
    // Zeros, stream-terminated packets, and the thread's end. Stopping twice does nothing.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Monotonic seconds, the clock of every frame.
    static double now();

  private:
    struct Destination {
        Output output;
        std::unique_ptr<UdpSender> sender;
        std::uint8_t sequence = 0;
        bool fresh = true;  // nothing sent yet in this run
        bool reported = false;
        double nextDue = 0.0;
    };

    void run();
    void send(Destination& destination, const Universe& slots, std::uint8_t options);
    void sendAll(const std::vector<Universe>& universes, std::uint8_t options);
    bool waitUntil(double time);  // false when stop was asked

    std::vector<Destination> destinations_;
    FrameSource source_;
    ProblemSink problems_;
    std::mutex mutex_;  // guards stopRequested_
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::thread thread_;
};

}  // namespace dmx

#endif

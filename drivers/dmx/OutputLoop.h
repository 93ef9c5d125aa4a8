// The output thread: sends every output's universe at its refresh rate, every frame (receivers
// drop a source after 2.5 s of silence), and on stop sends zeros and then E1.31's
// stream-terminated packets. The driver owns it; start and stop come from the driver's owner
// thread only, and the thread has ended when stop (or the destructor) returns. Destinations given
// as host names are looked up once, on a resolver thread of the loop's, so that no start waits
// for a resolver; until its address is known an output sends nothing.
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

    // patchName names the patch in messages about its destinations.
    OutputLoop(std::vector<Output> outputs, std::string patchName, FrameSource source,
               ProblemSink problems);
    // Stops the output, then waits for a look-up in progress (the resolver cannot be
    // interrupted: at most its time-out) before the resolver thread ends.
    ~OutputLoop();
    OutputLoop(const OutputLoop&) = delete;
    OutputLoop& operator=(const OutputLoop&) = delete;

    // Opens the socket and starts the host-name look-ups (on the first start) and the thread,
    // and returns without waiting for a look-up. False with the reason when no socket can be
    // made; nothing is open and nothing is sent then. Starting twice does nothing.
    bool start(std::string& error);
    // Zeros, stream-terminated packets, and the thread's end. Stopping twice does nothing.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Monotonic seconds, the clock of every frame.
    static double now();

  private:
    // Where an output's address stands; the resolver thread moves Pending on, under mutex_.
    enum class Lookup { Known, Pending, Failed };

    struct Destination {
        Output output;
        Ipv4Address address;  // the output thread's copy, valid once known is set
        bool known = false;
        std::uint8_t sequence = 0;
        bool fresh = true;  // nothing sent yet in this run
        bool reported = false;
        double nextDue = 0.0;
    };

    void run();
    void resolve();
    bool ready(std::size_t index);  // on the output thread: the address is known
    void send(Destination& destination, const Universe& slots, std::uint8_t options);
    void sendAll(const std::vector<Universe>& universes, std::uint8_t options);
    bool waitUntil(double time);  // false when stop was asked

    std::vector<Destination> destinations_;
    std::string patchName_;
    FrameSource source_;
    ProblemSink problems_;
    std::unique_ptr<UdpSender> sender_;  // one socket for every output, from the first start on
    std::mutex mutex_;  // guards stopRequested_, lookups_, addresses_ and resolverEnding_
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::vector<Lookup> lookups_;         // per destination
    std::vector<Ipv4Address> addresses_;  // per destination, valid when Known
    bool resolverEnding_ = false;
    std::thread resolver_;
    std::thread thread_;
};

}  // namespace dmx

#endif

// What every output of the room engine implements: it receives frames at its own pace and turns
// them into its wire format (E1.31, Art-Net, ...). The frame loop owns the outputs and calls all of
// this on its one thread, except open, which the driver calls before the first start.
#ifndef ROOM_ROOMOUTPUT_H
#define ROOM_ROOMOUTPUT_H

#include "Frame.h"

#include <functional>
#include <string>

namespace room {

// Called by outputs with a one-line message when something fails that the room plays on without
// (a host not found, a datagram not sent), on whichever thread found it.
using ProblemSink = std::function<void(const std::string& message)>;

class RoomOutput {
  public:
    virtual ~RoomOutput() = default;

    // Acquires what the output needs for its whole life (sockets, look-ups), once, before the
    // first run. False with the reason when it cannot; the output then sends nothing.
    virtual bool open(std::string& error) = 0;
    // A run starts at now (monotonic seconds): the first frame is due at once.
    virtual void begin(double now) = 0;
    // When the next frame is due (monotonic seconds).
    virtual double nextDue() const = 0;
    // Sends what is due at frame.now and schedules the next frame.
    virtual void send(const Frame& frame) = 0;
    // The run ends: the devices are left dark and receivers told that the source stops.
    virtual void end() = 0;
};

}  // namespace room

#endif

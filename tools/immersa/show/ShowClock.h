// A room's view of the published show's clock. Each clock message is the media time the
// follower handed its own drivers, and the sender's wall-clock instant when it did; the room
// hands its engine the same time, to the tenth as the library hands it to drivers, at the same
// instant on its own clock, so that its engine extrapolates between ticks exactly as the
// follower's room does: the same state at the same moment, through pauses and seeks alike.
//
// Skew: the offset between the sender's wall clock and this machine's monotonic clock is the
// smallest (arrival - sent) over the last kOffsetWindowSeconds: the true offset plus the
// network's least delay (a fraction of a millisecond on a LAN), whatever the delay of any one
// message. Machines need not share a clock; a step of either clock shows within the window.
#ifndef IMMERSA_TOOLS_SHOWCLOCK_H
#define IMMERSA_TOOLS_SHOWCLOCK_H

#include "show/ShowMessages.h"

#include <deque>
#include <utility>

namespace immersa::tool {

class ShowClock {
  public:
    static constexpr double kOffsetWindowSeconds = 30.0;

    // A message that arrived at arrived (this machine's monotonic seconds): its instant on this
    // machine's clock.
    double receive(const ShowClockMessage& message, double arrived);
    // sent (the sender's wall clock) on this machine's monotonic clock, by the messages so far.
    double localTime(double sent) const;

  private:
    // (arrival, arrival - sent), the candidates kept in increasing order of the second (a
    // monotonic queue: its front is the window's minimum).
    std::deque<std::pair<double, double>> window_;
};

// The time drivers are handed for a media time: to the nearest tenth, halves away from zero, as
// the library's dispatch rounds it.
double dispatchTime(double mediaTime);

}  // namespace immersa::tool

#endif

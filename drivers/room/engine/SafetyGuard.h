// Limits that protect the devices and the room whatever the effects and the player ask: fog,
// spray and scent switch off after their maximum on-time and then stay off for their cool-down;
// heaters keep their minimum on and off times. Works on the monotonic clock of the output thread,
// not on media time: a pause must not keep fog flowing, and a seek must not reset a limit.
#ifndef ROOM_SAFETYGUARD_H
#define ROOM_SAFETYGUARD_H

#include "Patch.h"

#include <limits>

namespace room {

class SafetyGuard {
  public:
    // The level the device may have now (seconds on a monotonic clock) when level is asked.
    // Called once per frame, with now never going back.
    double apply(const Profile& profile, double level, double now);
    // The output stopped at now and sent zeros: the device is off from then on, and the time
    // until the next apply counts as off time (a stop and a start never give a fresh on-time
    // sooner than an off of the same length would).
    void outputStopped(double now);

  private:
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    // Minimum on and off times.
    bool heaterOn_ = false;
    double heaterSince_ = kNever;
    double heldLevel_ = 0.0;
    // Maximum on-time. A run begins when the device goes on after an off of at least the
    // cool-down and lasts, short offs included, until such an off: one frame of "off" (a blink
    // in the description, a seek across an off point) neither ends it nor restarts its clock.
    bool on_ = false;           // the guard let the device run in the last frame
    double offSince_ = kNever;  // when it last went off
    bool inRun_ = false;
    double runSince_ = 0.0;
    // Cut off at the end of the maximum on-time: off until the effects ask for off and the
    // cool-down has passed since the cut.
    bool cutOff_ = false;
    bool askedOffSinceCut_ = false;
};

}  // namespace room

#endif

// Limits that protect the devices and the room whatever the effects ask: fog, spray and scent
// switch off after their maximum on-time, heaters keep their minimum on and off times. Works on
// the monotonic clock of the output thread, not on media time: a pause must not keep fog flowing.
#ifndef DMX_SAFETYGUARD_H
#define DMX_SAFETYGUARD_H

#include "Patch.h"

#include <limits>

namespace dmx {

class SafetyGuard {
  public:
    // The level the device may have now (seconds on a monotonic clock) when level is asked.
    double apply(const Profile& profile, double level, double now);

  private:
    // Minimum on and off times.
    bool heaterOn_ = false;
    double heaterSince_ = -std::numeric_limits<double>::infinity();
    double heldLevel_ = 0.0;
    // Maximum on-time: on since, and cut off until the effects ask for off.
    bool running_ = false;
    double runningSince_ = 0.0;
    bool cutOff_ = false;
};

}  // namespace dmx

#endif

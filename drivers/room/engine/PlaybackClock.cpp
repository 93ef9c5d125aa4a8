// Extrapolation from the last distinct tick, capped.
#include "PlaybackClock.h"

#include <algorithm>

namespace room {

void PlaybackClock::tick(double mediaTime, double now) {
    if (started_ && mediaTime == lastTick_) {
        return;
    }
    started_ = true;
    lastTick_ = mediaTime;
    tickArrived_ = now;
}

double PlaybackClock::at(double now) const {
    if (!started_) {
        return 0.0;
    }
    return lastTick_ + std::clamp(now - tickArrived_, 0.0, kExtrapolationLimit);
}

bool PlaybackClock::playing(double now) const {
    return started_ && now - tickArrived_ <= 3 * kExtrapolationLimit;
}

}  // namespace room

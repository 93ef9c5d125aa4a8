// Media time between the host's ticks. Ticks arrive at the host's pace in tenths of a second;
// frames go out at the refresh rate, so the time in between is extrapolated from the last tick on
// a monotonic clock, for at most one tick's worth: when ticks stop (a pause), the time holds.
#ifndef ROOM_PLAYBACKCLOCK_H
#define ROOM_PLAYBACKCLOCK_H

namespace room {

class PlaybackClock {
  public:
    // How far past the last tick the time runs on: the ticks' own step.
    static constexpr double kExtrapolationLimit = 0.1;

    // A tick at mediaTime, arriving at now (seconds on a monotonic clock). A tick repeating the
    // last time keeps the time running from the first one, so slow steps do not jitter back.
    void tick(double mediaTime, double now);
    bool started() const { return started_; }
    // The media time at now; 0 before the first tick.
    double at(double now) const;
    // Ticks arrive: the last new time came at most three ticks' step before now (a late tick or
    // two is no pause).
    bool playing(double now) const;

  private:
    bool started_ = false;
    double lastTick_ = 0.0;
    double tickArrived_ = 0.0;
};

}  // namespace room

#endif

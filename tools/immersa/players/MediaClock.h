// The follower's idea of where the player's playback is: built from the player's reports
// (position, pause, speed, seeks) and a monotonic clock, it gives the media time to hand to the
// facade at any moment. Between reports the time runs on with the speed, but only shortly past the
// last report (or the player's own update period); it never goes backwards except for a seek,
// which it hands on as one jump.
#ifndef IMMERSA_TOOLS_MEDIACLOCK_H
#define IMMERSA_TOOLS_MEDIACLOCK_H

namespace immersa::tool {

class MediaClock {
  public:
    // A jump in the reports larger than this (against where the clock expected playback, and
    // larger than the run-on) is taken as a seek even without the player's seek event: mpv's own
    // jitter is below a millisecond.
    static constexpr double kJumpSeconds = 0.25;
    // How far past the last report the time may run on its own, in media seconds, at least (and
    // at least one and a half frames): enough for the wait between two frames, short enough that
    // a stalled player does not leave the room running ahead.
    static constexpr double kShortestRunOn = 0.1;

    struct Reading {
        double time = 0.0;  // media seconds
        bool jump = false;  // a seek (or a new file): hand it on even if it goes backwards
    };

    // All times "now" are seconds of one monotonic clock.
    // exact: the position is no whole step of a coarse player's but the time itself (where it
    // restarted): the time moves there, as a jump when further than kJumpSeconds.
    void reportPosition(double position, double now, bool exact = false);
    void reportPositionUnknown();
    void reportPause(bool paused, double now);
    // core-idle: mpv is not advancing (paused, buffering, seeking or at the end).
    void reportIdle(bool idle, double now);
    void reportSpeed(double speed, double now);
    void reportFrameRate(double framesPerSecond);
    // A player that reports its position only every seconds of wall time (0: with every frame,
    // as mpv does): the time runs on that long past a report (at the speed), so that it does not
    // stall between two reports (a seek shorter than that shows only where the player says so).
    // Such a player's pause holds at the time run on to.
    void setUpdatePeriod(double seconds);
    // A player whose reported position is whole steps of this many media seconds (VLC's
    // remote control: 1), reported late by up to the update period: a report that the time run
    // on agrees with (the step's start up to its end and the lateness) only confirms it, so that
    // the time keeps its finer phase; one outside moves it to the nearest edge, or is a jump when
    // further than kJumpSeconds.
    void setPositionStep(double seconds);
    void reportSeekStarted();
    // mpv's "playback-restart" event: playback runs again from the position last reported.
    void reportPlaybackRestart(double now);
    // A new file starts: its first position is a jump, whatever came before.
    void reportNewFile();

    // False until mpv has reported a position (and while it reports none).
    bool hasPosition() const { return known_; }
    // The position mpv reported last: the picture it shows.
    double reportedPosition() const { return position_; }
    bool advancing() const { return !paused_ && !idle_ && !seeking_; }
    double speed() const { return speed_; }
    // Between a seek's start and mpv's word that playback runs again.
    bool seeking() const { return seeking_; }

    // The media time to hand on at now: the jump when one is due, otherwise the extrapolated
    // time, never earlier than the last one read. While a seek is under way, the last time read
    // (nothing is handed on until mpv tells where playback restarts). Only when hasPosition().
    Reading read(double now);

  private:
    // Where playback is by the reports and the clock, without the never-backwards rule.
    double expected(double now) const;
    double runOnLimit() const;
    // Makes the current extrapolation the new base before the rate of advance changes.
    void rebase(double now);
    // Starts the extrapolation at position, now.
    void anchor(double position, double now);

    bool known_ = false;
    double position_ = 0.0;     // last reported position (or the base of the extrapolation)
    double reportedAt_ = 0.0;   // when it was reported (or the base was made)
    double confirmedAt_ = 0.0;  // when a report last agreed with the extrapolation from the base
    double speed_ = 1.0;
    double framePeriod_ = 0.0;
    double updatePeriod_ = 0.0;
    double positionStep_ = 0.0;
    bool paused_ = false;
    bool idle_ = false;
    bool seeking_ = false;
    bool jumpDue_ = true;
    bool readOnce_ = false;
    double lastRead_ = 0.0;
};

}  // namespace immersa::tool

#endif

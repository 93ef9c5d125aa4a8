// The follower's media clock: extrapolation, never-backwards and seek detection.
#include "players/MediaClock.h"

#include <algorithm>
#include <cmath>

namespace immersa::tool {

namespace {

// A coarse player's report may lie this far below the step it names (its own rounding, our poll).
constexpr double kReportJitterSeconds = 0.05;

}  // namespace

double MediaClock::runOnLimit() const {
    return std::max({kShortestRunOn, 1.5 * framePeriod_, positionStep_ + updatePeriod_ * speed_});
}

double MediaClock::expected(double now) const {
    if (!advancing()) {
        return position_;
    }
    // Runs on at most the limit past the last report that agreed with it.
    const double confirmed = std::max(confirmedAt_ - reportedAt_, 0.0) * speed_;
    return position_ +
           std::min(std::max(now - reportedAt_, 0.0) * speed_, confirmed + runOnLimit());
}

void MediaClock::anchor(double position, double now) {
    position_ = position;
    reportedAt_ = now;
    confirmedAt_ = now;
}

void MediaClock::rebase(double now) {
    anchor(advancing() ? expected(now) : position_, now);
}

void MediaClock::reportPosition(double position, double now, bool exact) {
    const bool following = known_ && !seeking_ && !jumpDue_;
    known_ = true;
    if (positionStep_ > 0.0 && following && exact) {
        if (std::fabs(expected(now) - position) > kJumpSeconds) {
            jumpDue_ = true;
        }
        anchor(position, now);
        return;
    }
    if (positionStep_ > 0.0 && following) {
        const double time = expected(now);
        const double lowest = position - kReportJitterSeconds;
        const double highest = position + positionStep_ + updatePeriod_ * speed_;
        if (time >= lowest && time <= highest) {
            confirmedAt_ = now;
            return;
        }
        if (time < lowest - kJumpSeconds || time > highest + kJumpSeconds) {
            jumpDue_ = true;
            anchor(position, now);
            return;
        }
        anchor(time < lowest ? position : highest, now);
        return;
    }
    // Against the time run on, capped: a player that stalled (Kodi answers nothing while it
    // seeks) comes back with a time the cap has held, not a jump.
    if (following && std::fabs(position - expected(now)) > std::max(kJumpSeconds, runOnLimit())) {
        jumpDue_ = true;
    }
    anchor(position, now);
}

void MediaClock::reportPositionUnknown() {
    known_ = false;
    jumpDue_ = true;
}

void MediaClock::reportPause(bool paused, double now) {
    // A pause freezes the picture mpv shows: the reported position, not the extrapolation. A
    // coarse player's last report lies up to its update period back, so there the time run on
    // to is the better guess (and the time already handed on needs no holding back).
    if (paused && !paused_ && updatePeriod_ > 0.0) {
        position_ = expected(now);
    }
    if (!paused) {
        anchor(position_, now);
    }
    paused_ = paused;
}

void MediaClock::reportIdle(bool idle, double now) {
    if (!idle) {
        anchor(position_, now);
    }
    idle_ = idle;
}

void MediaClock::reportSpeed(double speed, double now) {
    if (!(speed > 0.0) || !std::isfinite(speed)) {
        return;
    }
    rebase(now);
    speed_ = speed;
}

void MediaClock::reportFrameRate(double framesPerSecond) {
    framePeriod_ =
        framesPerSecond > 0.0 && std::isfinite(framesPerSecond) ? 1.0 / framesPerSecond : 0.0;
}

void MediaClock::setUpdatePeriod(double seconds) {
    updatePeriod_ = seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0;
}

void MediaClock::setPositionStep(double seconds) {
    positionStep_ = seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0;
}

void MediaClock::reportSeekStarted() {
    seeking_ = true;
    jumpDue_ = true;
}

void MediaClock::reportPlaybackRestart(double now) {
    seeking_ = false;
    anchor(position_, now);
}

void MediaClock::reportNewFile() {
    jumpDue_ = true;
}

MediaClock::Reading MediaClock::read(double now) {
    Reading reading;
    if (seeking_ && readOnce_) {
        reading.time = lastRead_;
        return reading;
    }
    const double time = expected(now);
    if (jumpDue_ || !readOnce_) {
        reading.jump = true;
        reading.time = time;
        jumpDue_ = seeking_;  // a seek still under way jumps again once it has landed
    } else {
        reading.time = std::max(lastRead_, time);
    }
    lastRead_ = reading.time;
    readOnce_ = true;
    return reading;
}

}  // namespace immersa::tool

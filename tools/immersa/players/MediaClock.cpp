// The follower's media clock: extrapolation, never-backwards and seek detection.
#include "players/MediaClock.h"

#include <algorithm>
#include <cmath>

namespace immersa::tool {

double MediaClock::runOnLimit() const {
    return std::max({kShortestRunOn, 1.5 * framePeriod_, updatePeriod_});
}

double MediaClock::expected(double now) const {
    if (!advancing()) {
        return position_;
    }
    return position_ + std::min(std::max(now - reportedAt_, 0.0) * speed_, runOnLimit());
}

void MediaClock::rebase(double now) {
    if (advancing()) {
        position_ = expected(now);
    }
    reportedAt_ = now;
}

void MediaClock::reportPosition(double position, double now) {
    if (known_ && !seeking_ && !jumpDue_ &&
        std::fabs(position - expected(now)) > std::max(kJumpSeconds, runOnLimit())) {
        jumpDue_ = true;
    }
    known_ = true;
    position_ = position;
    reportedAt_ = now;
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
        reportedAt_ = now;
    }
    paused_ = paused;
}

void MediaClock::reportIdle(bool idle, double now) {
    if (!idle) {
        reportedAt_ = now;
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

void MediaClock::reportSeekStarted() {
    seeking_ = true;
    jumpDue_ = true;
}

void MediaClock::reportPlaybackRestart(double now) {
    seeking_ = false;
    reportedAt_ = now;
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

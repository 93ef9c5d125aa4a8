// The two limits, applied in turn: first the heater times, then the maximum on-time with its
// cool-down.
#include "SafetyGuard.h"

namespace room {

double SafetyGuard::apply(const Profile& profile, double level, double now) {
    if (profile.minOnSeconds > 0.0 || profile.minOffSeconds > 0.0) {
        if (level > 0.0) {
            if (!heaterOn_ && now - heaterSince_ >= profile.minOffSeconds) {
                heaterOn_ = true;
                heaterSince_ = now;
            }
            if (heaterOn_) {
                heldLevel_ = level;
            }
            level = heaterOn_ ? level : 0.0;
        } else if (heaterOn_) {
            if (now - heaterSince_ >= profile.minOnSeconds) {
                heaterOn_ = false;
                heaterSince_ = now;
            } else {
                level = heldLevel_;
            }
        }
    }
    if (profile.maxOnSeconds > 0.0) {
        const double coolDown = profile.coolDown();
        const bool asked = level > 0.0;
        if (cutOff_) {
            askedOffSinceCut_ = askedOffSinceCut_ || !asked;
            if (!askedOffSinceCut_ || now - offSince_ < coolDown) {
                return 0.0;
            }
            cutOff_ = false;
            inRun_ = false;
        }
        if (!asked) {
            if (on_) {
                on_ = false;
                offSince_ = now;
            }
            return 0.0;
        }
        if (inRun_ && !on_ && now - offSince_ >= coolDown) {
            inRun_ = false;
        }
        if (!inRun_) {
            inRun_ = true;
            runSince_ = now;
        }
        if (now - runSince_ >= profile.maxOnSeconds) {
            cutOff_ = true;
            askedOffSinceCut_ = false;
            if (on_) {
                on_ = false;
                offSince_ = now;
            }
            return 0.0;
        }
        on_ = true;
    }
    return level;
}

void SafetyGuard::outputStopped(double now) {
    if (heaterOn_) {
        heaterOn_ = false;
        heaterSince_ = now;
    }
    if (on_) {
        on_ = false;
        offSince_ = now;
    }
}

}  // namespace room

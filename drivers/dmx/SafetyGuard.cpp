// The two limits, applied in turn: first the heater times, then the maximum on-time.
#include "SafetyGuard.h"

namespace dmx {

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
        if (level <= 0.0) {
            running_ = false;
            cutOff_ = false;
        } else {
            if (!running_) {
                running_ = true;
                runningSince_ = now;
            }
            if (now - runningSince_ >= profile.maxOnSeconds) {
                cutOff_ = true;
            }
            if (cutOff_) {
                level = 0.0;
            }
        }
    }
    return level;
}

}  // namespace dmx

// The sliding minimum of the offsets.
#include "show/ShowClock.h"

#include <cmath>

namespace immersa::tool {

double ShowClock::receive(const ShowClockMessage& message, double arrived) {
    const double candidate = arrived - message.sent;
    while (!window_.empty() && window_.back().second >= candidate) {
        window_.pop_back();
    }
    window_.emplace_back(arrived, candidate);
    while (window_.front().first < arrived - kOffsetWindowSeconds) {
        window_.pop_front();
    }
    return localTime(message.sent);
}

double ShowClock::localTime(double sent) const {
    return sent + (window_.empty() ? 0.0 : window_.front().second);
}

double dispatchTime(double mediaTime) {
    const double x = mediaTime * 10.0;
    return (x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)) / 10.0;
}

}  // namespace immersa::tool

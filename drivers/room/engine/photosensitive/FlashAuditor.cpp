// The audit of flashes (see FlashAuditor.h): every light through its own readings, the room's
// mean through one more, and the hazards gathered into windows.
#include "FlashAuditor.h"

#include <algorithm>
#include <cmath>

namespace room {

FlashAuditor::FlashAuditor(std::size_t lights, bool judgeRoom) : judgeRoom_(judgeRoom) {
    resize(lights);
}

void FlashAuditor::resize(std::size_t count) {
    // The lights kept keep their history; the room's mean is another one now.
    std::vector<Channel> kept(channels_.begin(), channels_.begin() + std::min(lights_, count));
    kept.resize(count + (judgeRoom_ ? 1 : 0));
    lights_ = count;
    // A window still growing is closed: its light may be another one now.
    for (Channel& channel : kept) {
        std::fill(std::begin(channel.open), std::end(channel.open), kNone);
    }
    channels_ = std::move(kept);
}

void FlashAuditor::add(double time, const Rgb8* lights, std::size_t count) {
    scratch_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        scratch_[i] = linearFromSrgb8(lights[i]);
    }
    addLinear(time, scratch_.data(), count);
}

void FlashAuditor::addLinear(double time, const LinearRgb* lights, std::size_t count) {
    if (count != lights_) {
        resize(count);
    }
    if (!std::isfinite(time) || (anyFrame_ && time < lastTime_)) {
        time = lastTime_;
    }
    lastTime_ = time;
    anyFrame_ = true;
    LinearRgb sum;
    for (std::size_t i = 0; i < count; ++i) {
        judge(time, i, i, lights[i]);
        sum.r += lights[i].r;
        sum.g += lights[i].g;
        sum.b += lights[i].b;
    }
    if (judgeRoom_ && count > 0) {
        const double n = static_cast<double>(count);
        judge(time, count, HazardWindow::kRoom, LinearRgb{sum.r / n, sum.g / n, sum.b / n});
    }
}

void FlashAuditor::judge(double time, std::size_t index, std::size_t light,
                         const LinearRgb& colour) {
    Channel& channel = channels_[index];
    const ColourMeasure m = measure(colour);
    const FlashReadings::Outcome outcome = channel.readings.evaluate(time, m);
    for (std::size_t k = 0; k < kFlashKindCount; ++k) {
        if (!outcome.hazard[k]) {
            continue;
        }
        const FlashKind kind = static_cast<FlashKind>(k);
        const double start = channel.readings.windowStart(kind);
        if (channel.open[k] != kNone && start <= found_[channel.open[k]].end) {
            found_[channel.open[k]].end = time;
        } else {
            channel.open[k] = found_.size();
            found_.push_back(HazardWindow{start, time, kind, light});
        }
    }
    channel.readings.commit(time, m, outcome);
}

std::vector<HazardWindow> FlashAuditor::windows() const {
    std::vector<HazardWindow> result;
    for (const HazardWindow& window : found_) {
        if (window.kind == FlashKind::GeneralRun) {
            const bool covered =
                std::any_of(found_.begin(), found_.end(), [&window](const HazardWindow& other) {
                    return other.kind == FlashKind::General && other.light == window.light &&
                           other.start <= window.end && window.start <= other.end;
                });
            if (covered) {
                continue;
            }
        }
        result.push_back(window);
    }
    std::stable_sort(
        result.begin(), result.end(),
        [](const HazardWindow& a, const HazardWindow& b) { return a.start < b.start; });
    return result;
}

}  // namespace room

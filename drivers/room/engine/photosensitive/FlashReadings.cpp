// The three readings of one light's colours against the flash rule (see FlashReadings.h).
#include "FlashReadings.h"

#include <algorithm>
#include <cmath>

namespace room {
namespace {

std::size_t index(FlashKind kind) {
    return static_cast<std::size_t>(kind);
}

// The direction of a qualifying frame-to-frame change of luminance, or 0.
int generalChange(const ColourMeasure& from, const ColourMeasure& to) {
    const double change = to.luminance - from.luminance;
    if (std::fabs(change) < kGeneralFlashChange ||
        std::min(from.luminance, to.luminance) >= kGeneralFlashDarkerBelow) {
        return 0;
    }
    return change > 0.0 ? 1 : -1;
}

// The direction of a qualifying red change (+1 towards red, -1 away from it), or 0.
int redChange(const ColourMeasure& from, const ColourMeasure& to) {
    if (from.redRatio < kSaturatedRedRatio && to.redRatio < kSaturatedRedRatio) {
        return 0;
    }
    if (chromaticityDistance(from, to) < kRedFlashChromaticity) {
        return 0;
    }
    return to.redRatio >= from.redRatio ? 1 : -1;
}

}  // namespace

bool TransitionWindow::wouldComplete(double time) const {
    return count_ == kKept && time - times_[oldest_] < kHazardWindowSeconds - kTimeTolerance;
}

double TransitionWindow::first() const {
    return times_[oldest_];
}

void TransitionWindow::add(double time) {
    if (count_ < kKept) {
        times_[(oldest_ + count_) % kKept] = time;
        ++count_;
        return;
    }
    times_[oldest_] = time;
    oldest_ = (oldest_ + 1) % kKept;
}

int FlashReadings::runTransition(double luminance) const {
    const bool canFall = runDirection_ >= 0 && runHigh_ - luminance >= kGeneralFlashChange &&
                         luminance < kGeneralFlashDarkerBelow;
    const bool canRise = runDirection_ <= 0 && luminance - runLow_ >= kGeneralFlashChange &&
                         runLow_ < kGeneralFlashDarkerBelow;
    if (canFall) {
        return -1;
    }
    return canRise ? 1 : 0;
}

FlashReadings::Outcome FlashReadings::evaluate(double time, const ColourMeasure& next) const {
    Outcome outcome;
    if (!started_) {
        return outcome;
    }
    const int general = generalChange(last_, next);
    const int red = redChange(last_, next);
    const int run = runTransition(next.luminance);
    const std::array<bool, kFlashKindCount> transition = {
        general != 0 && general != generalDirection_, run != 0, red != 0 && red != redDirection_};
    for (std::size_t k = 0; k < kFlashKindCount; ++k) {
        outcome.transition[k] = transition[k];
        outcome.hazard[k] = transition[k] && windows_[k].wouldComplete(time);
    }
    return outcome;
}

void FlashReadings::commit(double time, const ColourMeasure& next, const Outcome& outcome) {
    if (!started_) {
        started_ = true;
        last_ = next;
        runHigh_ = runLow_ = next.luminance;
        return;
    }
    if (outcome.transition[index(FlashKind::General)]) {
        generalDirection_ = generalChange(last_, next);
        windows_[index(FlashKind::General)].add(time);
    }
    if (outcome.transition[index(FlashKind::Red)]) {
        redDirection_ = redChange(last_, next);
        windows_[index(FlashKind::Red)].add(time);
    }
    if (outcome.transition[index(FlashKind::GeneralRun)]) {
        runDirection_ = runTransition(next.luminance);
        windows_[index(FlashKind::GeneralRun)].add(time);
        runHigh_ = runLow_ = next.luminance;
    } else {
        runHigh_ = std::max(runHigh_, next.luminance);
        runLow_ = std::min(runLow_, next.luminance);
    }
    last_ = next;
}

double FlashReadings::windowStart(FlashKind kind) const {
    return windows_[index(kind)].first();
}

}  // namespace room

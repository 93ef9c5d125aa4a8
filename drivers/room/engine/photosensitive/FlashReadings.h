// The flash rule for one light (or one region, or the room seen together): its transitions by
// three readings and whether the next colour would complete a hazardous one-second window. The
// limiter asks before it sends a colour; the auditor records what each colour completed.
//
// The rule, from the published definitions:
// - WCAG 2.x success criterion 2.3.1 "Three Flashes or Below Threshold" and its definition
//   "general flash and red flash thresholds": a general flash is a pair of opposing changes in
//   relative luminance of 10 % or more of the maximum (1.0) where the darker image is below
//   0.80; a red flash is a pair of opposing transitions involving a saturated red, read (WCAG
//   2.2, after ISO 9241-391) as a transition to or from a state with R/(R+G+B) >= 0.8 whose two
//   states differ by more than 0.2 in CIE 1976 u'v' (taken here as 0.2 or more, the safer side
//   of the edge); content fails with more than three general or more than three red flashes,
//   counted apart, within any one second. A transition there is the change between adjacent
//   peaks and valleys of luminance against time.
// - ITU-R BT.1702 "Guidance for the reduction of photosensitive epileptic seizures caused by
//   television", the broadcast limits the WCAG thresholds were adapted from, which judge a
//   picture frame by frame.
// A room light fills more than 25 % of the visual field, so the area clause never excuses it.
//
// Three readings of the same colours, each with its own window:
// - General: the published per-frame reading. A frame-to-frame change of 0.1 or more whose
//   darker side is below 0.8 qualifies; consecutive qualifying changes in one direction merge
//   into one transition.
// - GeneralRun: peaks and valleys. A swing of 0.1 or more from the last peak (or valley) to a
//   state below 0.8 is a transition however small its steps: a sawtooth of four small rises and
//   one drop flashes for a viewer although no single step qualifies.
// - Red: a frame-to-frame change to or from a saturated red (R/(R+G+B) >= 0.8 on linear
//   values) of 0.2 or more in u'v'; its direction is towards or away from red.
// Hazardous: a seventh alternating transition less than one second after the first of the
// six before it (more than three flashes within one second).
#ifndef ROOM_PHOTOSENSITIVE_FLASHREADINGS_H
#define ROOM_PHOTOSENSITIVE_FLASHREADINGS_H

#include "Colour.h"

#include <array>
#include <cstddef>

namespace room {

enum class FlashKind { General, GeneralRun, Red };
constexpr std::size_t kFlashKindCount = 3;

// The thresholds, named after the definitions above.
constexpr double kGeneralFlashChange = 0.1;       // of the maximum relative luminance 1.0
constexpr double kGeneralFlashDarkerBelow = 0.8;  // the darker state must be below this
constexpr double kSaturatedRedRatio = 0.8;        // R/(R+G+B) on linear values
constexpr double kRedFlashChromaticity = 0.2;     // distance in CIE 1976 u'v'
constexpr int kHazardTransitions = 7;             // the seventh alternating transition ...
constexpr double kHazardWindowSeconds = 1.0;      // ... less than this after the first
// Frame times are sums and quotients of doubles: a difference this small is no difference, so
// that flashes exactly one second apart at 30 frames a second stay outside the window.
constexpr double kTimeTolerance = 1e-6;
// A strobe of this rate or slower never completes a hazardous window; faster ones must become
// a steady light.
constexpr double kMaxFlashesPerSecond = 3.0;

// The times of the last six transitions of one reading.
class TransitionWindow {
  public:
    // A transition at `time` would be the seventh within less than one second.
    bool wouldComplete(double time) const;
    // The first transition of the window that a transition at `time` would complete.
    double first() const;
    void add(double time);

  private:
    static constexpr std::size_t kKept = kHazardTransitions - 1;
    std::array<double, kKept> times_{};
    std::size_t count_ = 0;
    std::size_t oldest_ = 0;
};

class FlashReadings {
  public:
    // What one more colour would do: for each reading, whether it adds a transition and
    // whether that transition completes a hazardous window.
    struct Outcome {
        std::array<bool, kFlashKindCount> transition{};
        std::array<bool, kFlashKindCount> hazard{};
        bool hazardous() const { return hazard[0] || hazard[1] || hazard[2]; }
    };

    // No colour seen yet: the first colour is a state, not a change.
    bool started() const { return started_; }
    const ColourMeasure& last() const { return last_; }

    // What `next` at `time` would do, without changing anything. Times never go back.
    Outcome evaluate(double time, const ColourMeasure& next) const;
    // `next` is what was shown at `time`; `outcome` is evaluate's answer for it.
    void commit(double time, const ColourMeasure& next, const Outcome& outcome);
    // The first transition of the hazardous window `kind` would complete now.
    double windowStart(FlashKind kind) const;

  private:
    // The direction of the last transition of a reading: +1 up (towards red), -1 down, 0 none.
    int generalDirection_ = 0;
    int redDirection_ = 0;
    int runDirection_ = 0;
    // The peaks-and-valleys reading follows the extreme since its last transition (the peak
    // after a rise, the valley after a fall); before the first transition, both.
    double runHigh_ = 0.0;
    double runLow_ = 0.0;
    std::array<TransitionWindow, kFlashKindCount> windows_;
    ColourMeasure last_;
    bool started_ = false;

    int runTransition(double luminance) const;
};

}  // namespace room

#endif

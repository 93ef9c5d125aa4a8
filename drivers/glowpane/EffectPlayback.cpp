// How the simulator plays effects: which effects are due at a tick, how wind and vibration
// effects are checked and move their gauges (with fade ramps and durations), and what the window
// is then told. Problems are printed on standard output without a line end; the library never
// hears of them.
#include "debugInterface.h"

#include "PaintState.h"
#include "common/NumberText.h"

#include <algorithm>
#include <cstdio>

namespace {

// The timing constants are single-precision values, widened: a due effect may lie up to 0.15 s
// behind the tick, and after a long step the look-back grows, to at most 0.3 s.
constexpr double kTolerance = static_cast<double>(0.15f);
constexpr double kLateExtra = static_cast<double>(0.05f);
constexpr double kLongestLookBack = static_cast<double>(0.3f);

// Ticks come in tenths of a second; sums of tenths are not exact in binary.
constexpr double kTickSlack = 1e-6;

void say(const char* message) {
    std::fputs(message, stdout);
    std::fflush(stdout);
}

}  // namespace

namespace glowpane {

std::vector<std::string> splitOnSpaces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace glowpane

bool debugInterface::playEffectAtTime(double time) {
    if (!hasTicked || time < previousTime) {
        lateWindow = 0.0;
    } else {
        const double step = time - previousTime;
        lateWindow = 0.0;
        if (step > kTolerance) {
            lateWindow = step - kTolerance + kLateExtra;
            if (lateWindow + kTolerance > kLongestLookBack) {
                lateWindow = kTolerance;
            }
        }
    }

    bool result = false;
    for (EffectEntry* effect : effects) {
        if (effect->lastPlayed > time) {
            effect->lastPlayed = -1.0;  // playback moved back before it was handed on
        }
        if (effect->lastPlayed >= 0.0) {
            continue;
        }
        // An effect at 0 goes at the very first tick, wherever playback starts.
        const bool due = (effect->time == 0.0 && !hasTicked) ||
                         (time - (lateWindow + kTolerance) <= effect->time && effect->time <= time);
        if (due) {
            effect->lastPlayed = time;
            result = playEffect(*effect);
        }
    }
    previousTime = time;
    hasTicked = true;

    advanceRamp(vibrationGauge, time);
    advanceRamp(windGauge, time);
    endExpiredEffect(vibrationGauge, time);
    endExpiredEffect(windGauge, time);
    publishLevels();
    requestRepaint();
    return result;
}

bool debugInterface::playEffect(EffectEntry effect) {
    switch (effect.kind) {
        case EffectKind::Vibration:
            applyGaugeEffect(vibrationGauge, effect);
            return true;
        case EffectKind::Wind:
            applyGaugeEffect(windGauge, effect);
            return true;
        case EffectKind::Spraying:
        case EffectKind::Temperature:
        case EffectKind::Scent:
        case EffectKind::Light:
        case EffectKind::Fog:
            return true;  // accepted, nothing to show
        case EffectKind::Unknown:
            break;
    }
    return false;
}

void debugInterface::applyGaugeEffect(glowpane::GaugeRamp& gauge, const EffectEntry& effect) {
    const std::string activate = effect.getAttribute("activate");
    if (activate == "false") {
        // a switch-off needs to say where; the last target stays for the next fade
        if (!effect.getAttribute("location").empty()) {
            gauge.level = 0.0;
            gauge.ramping = false;
        }
        return;
    }
    if (activate != "true") {
        return;
    }
    const std::string range = effect.getAttribute("intensity-range");
    const std::vector<std::string> pieces =
        range.empty() ? std::vector<std::string>() : glowpane::splitOnSpaces(range);
    double value = immersa::drivers::readNumber(effect.getAttribute("intensity-value"));
    if (!range.empty() && !checkIntensityRange(value, pieces)) {
        return;
    }
    const double start = effect.lastPlayed;
    const double fade = immersa::drivers::readNumber(effect.getAttribute("fade"));
    const double duration = immersa::drivers::readNumber(effect.getAttribute("duration"));
    if (pieces.size() == 2) {
        // Only the maximum scales; a maximum of 0 cannot, and counts as a malformed range.
        const double maximum = immersa::drivers::readNumber(pieces[1]);
        if (maximum == 0.0) {
            say("Intensity range is not given correctly!");
        } else {
            value = (100.0 / maximum) * value;
        }
    }
    if (fade != 0.0 && duration != 0.0 && duration < fade) {
        say("Fade cannot be bigger than the duration of effect! Aborting!");
        return;
    }
    gauge.fade = fade;
    gauge.remaining = duration;
    gauge.startTime = start;
    gauge.ramping = fade > 0.0;
    if (gauge.ramping) {
        gauge.startLevel = gauge.previousTarget > 0.0 ? gauge.previousTarget : 0.0;
        gauge.span = value - gauge.startLevel;
    }
    gauge.previousTarget = value;
    if (!gauge.ramping) {
        gauge.level = static_cast<float>(value);
    }
    // a ramping gauge takes its level from the ramp advance right after this tick's effects
}

bool debugInterface::checkIntensityRange(double value, const std::vector<std::string>& pieces) {
    if (pieces.empty()) {
        return true;
    }
    if (pieces.size() != 2) {
        say("Intensity range is not given correctly!");
        return true;
    }
    const double minimum = immersa::drivers::readNumber(pieces[0]);
    const double maximum = immersa::drivers::readNumber(pieces[1]);
    if (value < minimum || value > maximum) {
        say("Intensity value is outside of the intensity range! Aborting!");
        return false;
    }
    return true;
}

void debugInterface::advanceRamp(glowpane::GaugeRamp& gauge, double time) {
    // After the ramp window the level stays where the ramp left it.
    if (!gauge.ramping || !(gauge.startTime + gauge.fade > time - kTolerance)) {
        return;
    }
    const double elapsed = std::min(time - gauge.startTime, gauge.fade);
    const double level = (gauge.span / gauge.fade) * elapsed + gauge.startLevel;
    if (level > -1.0) {
        gauge.level = static_cast<float>(level);
    }
}

// An effect with a "duration" above 0 ends when that much time has passed since it was handed on:
// at the first tick at or after its end the gauge falls to 0 (with or without a fade) and is idle
// again. A "duration" of 0 keeps the level until the next effect for the same gauge.
void debugInterface::endExpiredEffect(glowpane::GaugeRamp& gauge, double time) {
    if (gauge.remaining > 0.0 && time + kTickSlack >= gauge.startTime + gauge.remaining) {
        gauge.level = 0.0;
        gauge.ramping = false;
        gauge.remaining = 0.0;
    }
}

void debugInterface::publishLevels() {
    glowpane::PaintState& state = glowpane::paintState();
    const float wind = static_cast<float>(windGauge.level / 100.0);
    state.sideGauges[0].fill.store(wind, std::memory_order_relaxed);
    state.sideGauges[1].fill.store(wind, std::memory_order_relaxed);
    state.bottomGauge.fill.store(static_cast<float>(vibrationGauge.level / 100.0),
                                 std::memory_order_relaxed);
}

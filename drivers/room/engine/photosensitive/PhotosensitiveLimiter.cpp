// The limiter stage (see PhotosensitiveLimiter.h). Every candidate colour is judged by the same
// readings the auditor uses, after it has been rounded to the 8 bits that will be sent, so what
// leaves the stage never completes a hazardous window; holding the last colour always passes.
#include "PhotosensitiveLimiter.h"

#include <cmath>
#include <functional>

namespace room {
namespace {

// Halvings of the part of a change that is let through: 2^-12 is finer than one 8-bit step.
constexpr int kSearchSteps = 12;

// Where passes(t) changes over [0, 1], to 2^-12, given that it holds on one side of that point
// only (a flash only grows with the part of a change that is let through): the last passing t
// when it holds from 0, the first passing t when it holds up to 1.
double changePoint(const std::function<bool(double)>& passes, bool holdsFromZero) {
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < kSearchSteps; ++step) {
        const double middle = 0.5 * (low + high);
        (passes(middle) == holdsFromZero ? low : high) = middle;
    }
    return holdsFromZero ? low : high;
}

// The largest t in [0, 1] for which passes(t) holds; passes(0) must hold.
double largestPassing(const std::function<bool(double)>& passes) {
    return passes(1.0) ? 1.0 : changePoint(passes, true);
}

// The smallest t in [0, 1] for which passes(t) holds, or a value above 1 when none does.
double smallestPassing(const std::function<bool(double)>& passes) {
    return passes(1.0) ? changePoint(passes, false) : 2.0;
}

LinearRgb meanOf(const std::vector<ColourMeasure>& measures, std::size_t count) {
    LinearRgb sum;
    for (std::size_t i = 0; i < count; ++i) {
        sum.r += measures[i].linear.r;
        sum.g += measures[i].linear.g;
        sum.b += measures[i].linear.b;
    }
    const double n = static_cast<double>(count);
    return LinearRgb{sum.r / n, sum.g / n, sum.b / n};
}

}  // namespace

PhotosensitiveLimiter::PhotosensitiveLimiter(std::size_t lights) {
    resize(lights);
}

void PhotosensitiveLimiter::resize(std::size_t count) {
    lights_.resize(count);
    chosen_.resize(count);
    chosenMeasure_.resize(count);
    outcomes_.resize(count);
    // The mean of another set of lights is another picture: the room starts again.
    room_ = FlashReadings();
}

Rgb8 PhotosensitiveLimiter::limitLight(double time, const Light& light, const Rgb8& wanted) const {
    const FlashReadings& readings = light.readings;
    const ColourMeasure& last = readings.last();
    const ColourMeasure target = measure(wanted);
    const auto passesAsSent = [&](const Rgb8& colour) {
        return !readings.evaluate(time, measure(colour)).hazardous();
    };

    const FlashReadings::Outcome outcome = readings.evaluate(time, target);
    const bool onlyRed = !outcome.hazard[static_cast<std::size_t>(FlashKind::General)] &&
                         !outcome.hazard[static_cast<std::size_t>(FlashKind::GeneralRun)];
    if (onlyRed && target.redRatio >= kSaturatedRedRatio) {
        // The grey of the same luminance leaves both general readings as they were.
        const double y = target.luminance;
        const LinearRgb grey{y, y, y};
        const double part = smallestPassing([&](double t) {
            return !readings.evaluate(time, measure(mix(target.linear, grey, t))).hazardous();
        });
        if (part <= 1.0) {
            const Rgb8 desaturated = srgb8Nearest(mix(target.linear, grey, part));
            if (passesAsSent(desaturated)) {
                return desaturated;
            }
        }
    }

    const double part = largestPassing([&](double t) {
        return !readings.evaluate(time, measure(mix(last.linear, target.linear, t))).hazardous();
    });
    const Rgb8 step = srgb8Towards(mix(last.linear, target.linear, part), light.sent);
    return passesAsSent(step) ? step : light.sent;
}

void PhotosensitiveLimiter::limitRoom(double time, std::size_t count) {
    const LinearRgb before = room_.last().linear;
    const LinearRgb wanted = meanOf(chosenMeasure_, count);
    const double part = largestPassing([&](double t) {
        return !room_.evaluate(time, measure(mix(before, wanted, t))).hazardous();
    });
    for (std::size_t i = 0; i < count; ++i) {
        const Light& light = lights_[i];
        Rgb8 colour = srgb8Towards(
            mix(light.readings.last().linear, chosenMeasure_[i].linear, part), light.sent);
        ColourMeasure m = measure(colour);
        if (light.readings.evaluate(time, m).hazardous()) {
            colour = light.sent;
            m = light.readings.last();
        }
        chosen_[i] = colour;
        chosenMeasure_[i] = m;
    }
    if (room_.evaluate(time, measure(meanOf(chosenMeasure_, count))).hazardous()) {
        for (std::size_t i = 0; i < count; ++i) {
            chosen_[i] = lights_[i].sent;
            chosenMeasure_[i] = lights_[i].readings.last();
        }
    }
}

void PhotosensitiveLimiter::apply(double time, Rgb8* lights, std::size_t count) {
    if (count != lights_.size()) {
        resize(count);
    }
    if (!std::isfinite(time) || (anyFrame_ && time < lastTime_)) {
        time = lastTime_;
    }
    lastTime_ = time;
    anyFrame_ = true;
    if (count == 0) {
        return;
    }

    for (std::size_t i = 0; i < count; ++i) {
        const Light& light = lights_[i];
        const ColourMeasure wanted = measure(lights[i]);
        outcomes_[i] = light.readings.evaluate(time, wanted);
        if (!outcomes_[i].hazardous()) {
            chosen_[i] = lights[i];
            chosenMeasure_[i] = wanted;
            continue;
        }
        chosen_[i] = limitLight(time, light, lights[i]);
        chosenMeasure_[i] = measure(chosen_[i]);
        outcomes_[i] = light.readings.evaluate(time, chosenMeasure_[i]);
    }
    // Lights without history cannot be held, so the room is judged once all of them have one.
    const bool roomStarted = room_.started();
    if (roomStarted && room_.evaluate(time, measure(meanOf(chosenMeasure_, count))).hazardous()) {
        limitRoom(time, count);
        for (std::size_t i = 0; i < count; ++i) {
            outcomes_[i] = lights_[i].readings.evaluate(time, chosenMeasure_[i]);
        }
    }

    bool changed = false;
    for (std::size_t i = 0; i < count; ++i) {
        Light& light = lights_[i];
        light.readings.commit(time, chosenMeasure_[i], outcomes_[i]);
        light.sent = chosen_[i];
        if (lights[i] != chosen_[i]) {
            lights[i] = chosen_[i];
            ++changedLights_;
            changed = true;
        }
    }
    const ColourMeasure roomMeasure = measure(meanOf(chosenMeasure_, count));
    room_.commit(time, roomMeasure, room_.evaluate(time, roomMeasure));
    if (changed) {
        ++changedFrames_;
    }
}

}  // namespace room

// The table of flash test patterns (see FlashPatterns.h). Luminances and chromaticities of the
// colours used, worked out from the definitions: red 255,0,0 has luminance 0.2126 and lies
// 0.259 from neutral in u'v'; 255,100,100 has R/(R+G+B) 0.797 and 255,96,96 has 0.810, both
// about 0.21 from the cyan of their luminance; 255,68,68 lies 0.196 from neutral, 255,64,64
// 0.202; greys 249, 234 and 229 have luminances 0.947, 0.823 and 0.784.
#include "FlashPatterns.h"

#include <cmath>

namespace room::testing {
namespace {

const Rgb8 kBlack{0, 0, 0};
const Rgb8 kWhite{255, 255, 255};
const Rgb8 kRed{255, 0, 0};

std::size_t frames(double seconds, double fps) {
    return static_cast<std::size_t>(std::lround(seconds * fps));
}

void hold(std::vector<Rgb8>& out, const Rgb8& colour, std::size_t count) {
    out.insert(out.end(), count, colour);
}

// Black, then `count` one-frame transitions between white and black, then a steady end.
std::vector<Rgb8> quickTransitions(int count, double fps) {
    std::vector<Rgb8> out;
    hold(out, kBlack, 10);
    for (int i = 1; i <= count; ++i) {
        out.push_back(i % 2 == 1 ? kWhite : kBlack);
    }
    hold(out, out.back(), frames(1.5, fps));
    return out;
}

// Four white flashes of two frames each, `period` frames apart: the seventh transition comes
// three periods after the first.
std::vector<Rgb8> evenFlashes(int period, double fps) {
    std::vector<Rgb8> out;
    hold(out, kBlack, 10);
    for (int flash = 0; flash < 4; ++flash) {
        hold(out, kWhite, 2);
        hold(out, kBlack, static_cast<std::size_t>(period - 2));
    }
    hold(out, kBlack, frames(1.5, fps));
    return out;
}

// `seconds` of a repeated period of colours, then a steady end on the first one.
std::vector<Rgb8> repeated(const std::vector<Rgb8>& period, double seconds, double fps) {
    std::vector<Rgb8> out;
    const std::size_t total = frames(seconds, fps);
    for (std::size_t i = 0; i < total; ++i) {
        out.push_back(period[i % period.size()]);
    }
    hold(out, period.front(), frames(1.5, fps));
    return out;
}

std::vector<Rgb8> square(const Rgb8& a, const Rgb8& b, int on, int off) {
    std::vector<Rgb8> period(static_cast<std::size_t>(on), b);
    period.insert(period.begin(), static_cast<std::size_t>(off), a);
    return period;
}

// One period of greys by luminance: base + step * k for each k.
std::vector<Rgb8> greySteps(double base, double step, const std::vector<int>& ks) {
    std::vector<Rgb8> period;
    for (int k : ks) {
        period.push_back(greyOfLuminance(base + step * k));
    }
    return period;
}

std::vector<int> rampUpThenDown(int steps) {
    std::vector<int> ks;
    for (int k = 0; k < steps; ++k) {
        ks.push_back(k);
    }
    for (int k = steps; k > 0; --k) {
        ks.push_back(k);
    }
    return ks;
}

}  // namespace

Rgb8 greyOfLuminance(double luminance) {
    const std::uint8_t code = srgb8Nearest(LinearRgb{luminance, luminance, luminance}).r;
    return Rgb8{code, code, code};
}

std::size_t firstHazardousFrame(const FlashPattern& pattern) {
    FlashReadings readings;
    for (std::size_t i = 0; i < pattern.frames.size(); ++i) {
        const ColourMeasure m = measure(pattern.frames[i]);
        const FlashReadings::Outcome outcome = readings.evaluate(pattern.time(i), m);
        if (outcome.hazardous()) {
            return i;
        }
        readings.commit(pattern.time(i), m, outcome);
    }
    return pattern.frames.size();
}

std::vector<FlashPattern> flashPatterns() {
    using K = FlashKind;
    std::vector<FlashPattern> table;
    for (const double fps : {30.0, 44.0}) {
        const std::string at = "At" + std::to_string(static_cast<int>(fps)) + "fps";
        // A square wave's seventh transition comes three periods after its first: hazardous
        // below 1/3 s a period, i.e. 10 frames at 30 fps, 14.7 at 44 fps.
        const int fast = fps == 30.0 ? 3 : 4;    // 5 Hz and 5.5 Hz
        const int slowOn = fps == 30.0 ? 5 : 8;  // 3 Hz exactly and 2.75 Hz
        const auto add = [&](const std::string& name, std::vector<Rgb8> frames,
                             std::set<FlashKind> hazards) {
            table.push_back(FlashPattern{name + at, fps, std::move(frames), std::move(hazards)});
        };

        add("SixQuickTransitions", quickTransitions(6, fps), {});
        add("SevenQuickTransitions", quickTransitions(7, fps), {K::General});
        // Three periods of 9 frames (0.9 s) and 10 (exactly 1 s) at 30 fps; 14 (0.95 s) and
        // 15 (1.02 s) at 44 fps.
        add("FourthFlashJustInsideOneSecond", evenFlashes(fps == 30.0 ? 9 : 14, fps), {K::General});
        add("FourthFlashJustOutsideOneSecond", evenFlashes(fps == 30.0 ? 10 : 15, fps), {});
        add("FastSquareWave", repeated(square(kBlack, kWhite, fast, fast), 3.0, fps), {K::General});
        add("SlowSquareWave", repeated(square(kBlack, kWhite, slowOn, slowOn), 3.0, fps), {});
        add("MidGreySquareWave",
            repeated(square(greyOfLuminance(0.3), greyOfLuminance(0.45), fast, fast), 3.0, fps),
            {K::General});
        // A sawtooth: four rises of 0.06, each below 0.1, then one drop of 0.24. The published
        // reading sees only drops, which merge into one transition.
        add("SawtoothOfSmallRises",
            repeated(greySteps(0.1, 0.06,
                               fps == 30.0 ? std::vector<int>{0, 0, 1, 2, 3, 4, 4}
                                           : std::vector<int>{0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
                     3.0, fps),
            {K::GeneralRun});
        add("SawtoothWhoseRunStaysBelowThreshold",
            repeated(greySteps(0.1, 0.02, {0, 0, 1, 2, 3, 4, 4}), 3.0, fps), {});
        add("TriangleOfSmallSteps",
            repeated(greySteps(0.2, fps == 30.0 ? 0.05 : 0.04, rampUpThenDown(fps == 30.0 ? 4 : 6)),
                     3.0, fps),
            {K::GeneralRun});
        add("BrightFlashWhoseDarkerStateIsAbove08",
            repeated(square(Rgb8{249, 249, 249}, Rgb8{234, 234, 234}, fast, fast), 3.0, fps), {});
        add("BrightFlashWhoseDarkerStateIsBelow08",
            repeated(square(Rgb8{249, 249, 249}, Rgb8{229, 229, 229}, fast, fast), 3.0, fps),
            {K::General});
        add("SaturatedRedAgainstGreyOfItsLuminance",
            repeated(square(Rgb8{127, 127, 127}, kRed, fast, fast), 3.0, fps), {K::Red});
        add("SaturatedRedStrobeOnBlack", repeated(square(kBlack, kRed, fast, fast), 3.0, fps),
            {K::General, K::Red});
        add("NearlySaturatedRedAgainstCyan",
            repeated(square(Rgb8{0, 169, 169}, Rgb8{255, 100, 100}, fast, fast), 3.0, fps), {});
        add("JustSaturatedRedAgainstCyan",
            repeated(square(Rgb8{0, 167, 167}, Rgb8{255, 96, 96}, fast, fast), 3.0, fps), {K::Red});
        add("RedJustUnder02FromNeutral",
            repeated(square(Rgb8{139, 139, 139}, Rgb8{255, 68, 68}, fast, fast), 3.0, fps), {});
        add("RedJustOver02FromNeutral",
            repeated(square(Rgb8{138, 138, 138}, Rgb8{255, 64, 64}, fast, fast), 3.0, fps),
            {K::Red});
        add("SlowRedSquareWave", repeated(square(kBlack, kRed, slowOn, slowOn), 3.0, fps), {});
    }
    return table;
}

}  // namespace room::testing

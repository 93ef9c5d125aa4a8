// The limiter stage's cost per frame for a room of 1,000 lights at 44 frames a second: colours
// that stay below the threshold (the common case: every light judged, none changed), every light
// strobing (each one limited in every frame it would complete a window), and lights that are
// each below the threshold while the room's mean is not (the room limited as a whole).
// The counter per_light is the time per light and frame.
//   build/bench/room_photosensitive/room_photosensitive_bench
#include "PhotosensitiveLimiter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kFps = 44.0;

using Frame = std::vector<room::Rgb8>;
using Pattern = Frame (*)(std::size_t lights, long frame);

std::uint8_t wave(double phase) {
    return static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::sin(phase)));
}

// A slow colour wheel, each light a little ahead of the last.
Frame belowThreshold(std::size_t lights, long frame) {
    Frame out(lights);
    for (std::size_t i = 0; i < lights; ++i) {
        const double phase = frame * 0.02 + i * 0.01;
        out[i] = room::Rgb8{wave(phase), wave(phase + 2.1), wave(phase + 4.2)};
    }
    return out;
}

// Every light a 7 Hz strobe, white and red in turn.
Frame strobing(std::size_t lights, long frame) {
    const bool on = (frame / 3) % 2 == 1;
    Frame out(lights);
    for (std::size_t i = 0; i < lights; ++i) {
        out[i] =
            on ? (i % 2 ? room::Rgb8{255, 255, 255} : room::Rgb8{255, 0, 0}) : room::Rgb8{0, 0, 0};
    }
    return out;
}

// Eight groups of lights flash in turn, one frame each, so that each light flashes 2.75 times a
// second (below the threshold) while the room's mean changes by an eighth in every frame.
Frame roomFlashes(std::size_t lights, long frame) {
    constexpr std::size_t kGroups = 8;
    const std::size_t group = static_cast<std::size_t>(frame / 2) % kGroups;
    const bool on = frame % 2 == 0;
    Frame out(lights, room::Rgb8{0, 0, 0});
    for (std::size_t i = group * lights / kGroups; i < (group + 1) * lights / kGroups; ++i) {
        out[i] = on ? room::Rgb8{255, 255, 255} : room::Rgb8{0, 0, 0};
    }
    return out;
}

void limitFrames(benchmark::State& state, Pattern pattern) {
    const std::size_t lights = static_cast<std::size_t>(state.range(0));
    // Three seconds of frames, prepared beforehand and played in a loop.
    std::vector<Frame> frames;
    for (long f = 0; f < 132; ++f) {
        frames.push_back(pattern(lights, f));
    }
    room::PhotosensitiveLimiter limiter(lights);
    Frame work(lights);
    long frame = 0;
    // The time includes copying the frame in (3 kB), which is far below the stage's own cost.
    for (auto _ : state) {
        work = frames[static_cast<std::size_t>(frame) % frames.size()];
        limiter.apply(frame / kFps, work.data(), work.size());
        benchmark::DoNotOptimize(work.data());
        ++frame;
    }
    state.counters["lights_changed_per_frame"] =
        static_cast<double>(limiter.changedLights()) / static_cast<double>(frame);
    state.counters["per_light"] =
        benchmark::Counter(static_cast<double>(frame) * static_cast<double>(lights),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_CAPTURE(limitFrames, below_threshold, &belowThreshold)->Arg(1000);
BENCHMARK_CAPTURE(limitFrames, every_light_strobing, &strobing)->Arg(1000);
BENCHMARK_CAPTURE(limitFrames, room_limited, &roomFlashes)->Arg(1000);
BENCHMARK_MAIN();

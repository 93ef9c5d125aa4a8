// The cost of one playback tick of the simulation driver, which walks its whole effect list at
// every tick: for a short clip's list (1,000 effects) and a very long one (100,000).
//   build/bench/glowpane_tick_bench
#include "debugInterface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kMediaLength = 3600.0;  // an hour of video

void BM_PlaybackTick(benchmark::State& state) {
    unsetenv("DISPLAY");  // no window: the tick itself is measured
    const auto count = static_cast<std::size_t>(state.range(0));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tenths(0, static_cast<int>(kMediaLength * 10));
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::vector<EffectEntry*> effects;
    for (std::size_t i = 0; i < count; ++i) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = i % 2 == 0 ? EffectKind::Wind : EffectKind::Light;
        effect->time = tenths(random) / 10.0;
        effect->setAttribute("activate", "true");
        effect->setAttribute("intensity-value", std::to_string(i % 100));
        effect->setAttribute("intensity-range", "0 100");
        effect->setAttribute("location", "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front");
        effects.push_back(effect.get());
        owned.push_back(std::move(effect));
    }
    debugInterface driver;
    driver.window()->waitUntilStarted();
    driver.setEffects(effects);
    long tenth = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(driver.playEffectAtTime(static_cast<double>(tenth) / 10.0));
        tenth = (tenth + 1) % static_cast<long>(kMediaLength * 10);
    }
    state.counters["effects"] = static_cast<double>(count);
}

BENCHMARK(BM_PlaybackTick)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The hot paths of the DMX driver, for a room of 50 fixtures on four universes and a list of
// 100,000 effects: setEffects (every timeline built at load) and one output frame (every fixture
// looked up, four universes filled and four E1.31 packets built); and reading a patch with a
// long list of profiles.
//   build/bench/dmx/dmx_bench
#include "PatchReader.h"
#include "Room.h"
#include "RoomDriver.h"
#include "e131/E131Packets.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kEffectCount = 100000;
const std::string kNs = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:";
const char* const kLeftRight[] = {"left", "centerleft", "center", "centerright", "right"};
const char* const kFrontBack[] = {"front", "midway", "back"};

// 20 RGBW pars, 10 fans, 8 shakers, and 4 each of fog, scent and spray: 50 fixtures, spread
// over four E1.31 universes.
nlohmann::json roomPatch() {
    using nlohmann::json;
    json patch;
    for (int universe = 1; universe <= 4; ++universe) {
        patch["outputs"].push_back({{"name", "u" + std::to_string(universe)},
                                    {"protocol", "e131"},
                                    {"destination", "127.0.0.1"},
                                    {"universe", universe}});
    }
    patch["profiles"] = json::array(
        {{{"name", "par"}, {"channels", {"dimmer", "red", "green", "blue", "white", "strobe"}}},
         {{"name", "fan"}, {"channels", {"level"}}, {"start-level", 20}},
         {{"name", "relay"}, {"channels", {"switch"}}, {"max-on-seconds", 5}}});
    const std::vector<std::pair<std::string, int>> kinds = {
        {"light", 20}, {"wind", 10}, {"vibration", 8}, {"fog", 4}, {"scent", 4}, {"spraying", 4}};
    int number = 0;
    for (const auto& [kind, count] : kinds) {
        for (int i = 0; i < count; ++i, ++number) {
            const std::string location =
                std::string(kLeftRight[number % 5]) + ":*:" + kFrontBack[(number / 5) % 3];
            patch["fixtures"].push_back(
                {{"name", kind + std::to_string(i)},
                 {"kind", kind},
                 {"location", location},
                 {"output", "u" + std::to_string(number % 4 + 1)},
                 {"address", (number / 4) * 6 + 1},
                 {"profile", kind == "light"                         ? "par"
                             : kind == "wind" || kind == "vibration" ? "fan"
                                                                     : "relay"}});
        }
    }
    return patch;
}

struct Workload {
    std::string patchPath;
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::vector<EffectEntry*> effects;

    Workload() {
        patchPath =
            (std::filesystem::temp_directory_path() / "immersa-dmx-bench-patch.json").string();
        std::ofstream(patchPath) << roomPatch().dump();
        const decltype(EffectEntry::kind) kinds[] = {
            EffectKind::Light, EffectKind::Light, EffectKind::Wind,     EffectKind::Vibration,
            EffectKind::Fog,   EffectKind::Scent, EffectKind::Spraying, EffectKind::Light};
        std::mt19937 random(11);
        for (std::size_t i = 0; i < kEffectCount; ++i) {
            auto effect = std::make_unique<EffectEntry>();
            effect->kind = kinds[i % 8];
            effect->time = static_cast<double>(i) / 10.0;  // a tenth apart: 10,000 s in all
            effect->setAttribute("activate", random() % 5 == 0 ? "false" : "true");
            effect->setAttribute("intensity-value", std::to_string(random() % 101));
            effect->setAttribute("intensity-range", "0 100");
            effect->setAttribute("location", random() % 4 == 0
                                                 ? kNs + "*"
                                                 : kNs + kLeftRight[random() % 5] +
                                                       ":*:" + kFrontBack[random() % 3]);
            if (random() % 3 == 0) {
                effect->setAttribute("fade", "1.5");
            }
            if (random() % 3 == 0) {
                effect->setAttribute("duration", "2.0");
            }
            if (effect->kind == EffectKind::Light) {
                effect->setAttribute("color", random() % 2 == 0 ? "#F4F7FF" : "#1B2A49");
            }
            effects.push_back(effect.get());
            owned.push_back(std::move(effect));
        }
    }
    ~Workload() { std::remove(patchPath.c_str()); }
};

void BM_SetEffects(benchmark::State& state) {
    Workload workload;
    room::RoomDriver driver(workload.patchPath);  // never switched on: nothing is sent
    for (auto _ : state) {
        driver.setEffects(workload.effects);
    }
    state.counters["effects"] = static_cast<double>(kEffectCount);
}
BENCHMARK(BM_SetEffects)->Unit(benchmark::kMillisecond);

void BM_OutputFrame(benchmark::State& state) {
    Workload workload;
    room::Patch patch;
    std::string error;
    if (!room::readPatchFile(workload.patchPath, patch, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::set<std::string> problems;
    room::RoomTimelines timelines = room::buildTimelines(patch, workload.effects, problems);
    room::Room room(patch);
    room.setTimelines(std::move(timelines));
    room::Frame frame;
    std::vector<room::Universe> universes;
    std::vector<room::E131Packet> packets(patch.outputs.size());
    double now = 0.0;
    std::uint8_t sequence = 0;
    for (auto _ : state) {
        now += 1.0 / 44.0;
        room.tick(std::fmod(now, 10000.0), now);  // a tick per frame, the worst case
        room.frame(now, frame);
        universes = room::renderUniverses(patch, frame);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            room::buildE131Packet(patch.outputs[i], sequence, 0, universes[i], packets[i]);
        }
        ++sequence;
        benchmark::DoNotOptimize(packets.data());
    }
}
BENCHMARK(BM_OutputFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Reading a patch with many profiles: the duplicate-name check and the fixtures' references
// take one look-up each, so the time grows with the list's length, not with its square.
void BM_ReadPatchWithManyProfiles(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::string text = R"({"outputs": [{"name": "room", "protocol": "e131", )"
                       R"("destination": "127.0.0.1", "universe": 1}], "profiles": [)";
    for (std::size_t i = 0; i < count; ++i) {
        text += std::string(i == 0 ? "" : ",") + R"({"name": "p)" + std::to_string(i) +
                R"(", "channels": ["dimmer"]})";
    }
    text += R"(], "fixtures": [{"name": "f", "kind": "light", "output": "room", )"
            R"("profile": "p0", "address": 1}]})";
    for (auto _ : state) {
        room::Patch patch;
        std::string error;
        if (!room::parsePatch(text, "bench.json", patch, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(patch.profiles.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadPatchWithManyProfiles)
    ->RangeMultiplier(4)
    ->Range(3125, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();

// The hot paths of the room engine for two rooms: a 4D auditorium of 1,000 devices on 64
// universes and the small room of 50 fixtures on four universes that the DMX driver was first
// measured with. For each, setEffects of 100,000 effects (every timeline built at load) and one
// frame (the room's frame, every universe rendered and its E1.31 packet built); and reading a
// patch with a long list of profiles.
//   build/bench/room/room_bench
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
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr std::size_t kEffectCount = 100000;
const std::string kNs = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:";
const char* const kLeftRight[] = {"left", "centerleft", "center", "centerright", "right"};
const char* const kVertical[] = {"bottom", "middle", "top"};
const char* const kFrontBack[] = {"front", "midway", "back"};

// Universes 1 to count ("u1", ...) to this machine; when synchronised, by universe 1.
json e131Outputs(int count, bool synchronised) {
    json outputs = json::array();
    for (int universe = 1; universe <= count; ++universe) {
        json output = {{"name", "u" + std::to_string(universe)},
                       {"protocol", "e131"},
                       {"destination", "127.0.0.1"},
                       {"universe", universe}};
        if (synchronised) {
            output["sync-universe"] = 1;
        }
        outputs.push_back(output);
    }
    return outputs;
}

// 20 RGBW pars, 10 fans, 8 shakers, and 4 each of fog, scent and spray: 50 fixtures, spread
// over four E1.31 universes.
json smallRoomPatch() {
    json patch;
    patch["outputs"] = e131Outputs(4, false);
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

// A 4D auditorium: 120 seats in 8 rows of 15, each with a shaker and a neck air jet, every
// other seat a leg jet too (300 seat devices); above them 400 RGBW pars with a strobe channel,
// at the sides 176 RGB washes, 64 fans, 28 fog machines, 16 scent and 16 water sprays (700 room
// devices). 1,000 devices, patched in turn onto 64 E1.31 universes synchronised by universe 1.
// Fans, scent and the lights behind the screen carry lead times.
json auditoriumPatch() {
    json patch;
    patch["outputs"] = e131Outputs(64, true);
    patch["profiles"] = json::array(
        {{{"name", "par"},
          {"channels",
           {"dimmer",
            "red",
            "green",
            "blue",
            "white",
            {{"role", "strobe"}, {"values", {10, 250}}, {"hz", {1, 25}}}}},
          {"lead-seconds", -0.05}},
         {{"name", "wash"}, {"channels", {"red", "green", "blue"}}},
         {{"name", "shaker"}, {"channels", {"level"}}, {"start-level", 10}},
         {{"name", "air-jet"}, {"channels", {"switch"}}, {"max-on-seconds", 3}},
         {{"name", "fan"}, {"channels", {"level"}}, {"start-level", 20}, {"lead-seconds", 1.5}},
         {{"name", "fog"}, {"channels", {"switch"}}, {"max-on-seconds", 5}},
         {{"name", "scent"}, {"channels", {"switch"}}, {"max-on-seconds", 10}, {"lead-seconds", 3}},
         {{"name", "spray"}, {"channels", {"switch"}}, {"max-on-seconds", 2}}});

    std::vector<int> nextAddress(64, 1);
    int number = 0;
    const auto add = [&](const std::string& name, const std::string& kind,
                         const std::string& location, const std::string& profile, int channels) {
        const int universe = number++ % 64;
        patch["fixtures"].push_back({{"name", name},
                                     {"kind", kind},
                                     {"location", location},
                                     {"output", "u" + std::to_string(universe + 1)},
                                     {"address", nextAddress[universe]},
                                     {"profile", profile}});
        nextAddress[universe] += channels;
    };
    // The seats: five columns of three seats from left to right, rows from front to back.
    for (int row = 0; row < 8; ++row) {
        const std::string frontBack = kFrontBack[row < 3 ? 0 : row < 6 ? 1 : 2];
        for (int seat = 0; seat < 15; ++seat) {
            const std::string location = std::string(kLeftRight[seat / 3]) + ":bottom:" + frontBack;
            const std::string name = "seat" + std::to_string(row * 15 + seat);
            add(name + "-shaker", "vibration", location, "shaker", 1);
            add(name + "-neck-jet", "wind", location, "air-jet", 1);
            if ((row * 15 + seat) % 2 == 0) {
                add(name + "-leg-jet", "wind", location, "air-jet", 1);
            }
        }
    }
    // The room: each device at one of the 15 places of its level.
    struct RoomDevices {
        const char* name;
        const char* kind;
        const char* vertical;
        const char* profile;
        int channels;
        int count;
    };
    const RoomDevices roomDevices[] = {{"par", "light", "top", "par", 6, 400},
                                       {"wash", "light", "middle", "wash", 3, 176},
                                       {"fan", "wind", "middle", "fan", 1, 64},
                                       {"fog", "fog", "bottom", "fog", 1, 28},
                                       {"scent", "scent", "middle", "scent", 1, 16},
                                       {"spray", "spraying", "bottom", "spray", 1, 16}};
    for (const RoomDevices& devices : roomDevices) {
        for (int i = 0; i < devices.count; ++i) {
            add(devices.name + std::to_string(i), devices.kind,
                std::string(kLeftRight[i % 5]) + ":" + devices.vertical + ":" +
                    kFrontBack[(i / 5) % 3],
                devices.profile, devices.channels);
        }
    }
    return patch;
}

// What sets the effects of one room apart: where they act and what a light effect carries.
struct EffectStyle {
    std::function<std::string(std::mt19937&)> location;
    std::function<void(std::mt19937&, EffectEntry&)> light;
};

// A tenth of a second apart (10,000 s in all), of every kind, a fifth of them switching off, a
// third with a fade and a third with a duration.
void makeEffects(const EffectStyle& style, std::vector<std::unique_ptr<EffectEntry>>& effects) {
    const decltype(EffectEntry::kind) kinds[] = {
        EffectKind::Light, EffectKind::Light, EffectKind::Wind,     EffectKind::Vibration,
        EffectKind::Fog,   EffectKind::Scent, EffectKind::Spraying, EffectKind::Light};
    std::mt19937 random(11);
    for (std::size_t i = 0; i < kEffectCount; ++i) {
        auto effect = std::make_unique<EffectEntry>();
        effect->kind = kinds[i % 8];
        effect->time = static_cast<double>(i) / 10.0;
        effect->setAttribute("activate", random() % 5 == 0 ? "false" : "true");
        effect->setAttribute("intensity-value", std::to_string(random() % 101));
        effect->setAttribute("intensity-range", "0 100");
        effect->setAttribute("location", style.location(random));
        if (random() % 3 == 0) {
            effect->setAttribute("fade", "1.5");
        }
        if (random() % 3 == 0) {
            effect->setAttribute("duration", "2.0");
        }
        if (effect->kind == EffectKind::Light) {
            style.light(random, *effect);
        }
        effects.push_back(std::move(effect));
    }
}

// A quarter everywhere, the rest at one place of the small room's plane; two colours.
const EffectStyle kSmallRoomEffects{
    [](std::mt19937& random) {
        return random() % 4 == 0
                   ? kNs + "*"
                   : kNs + kLeftRight[random() % 5] + ":*:" + kFrontBack[random() % 3];
    },
    [](std::mt19937& random, EffectEntry& effect) {
        effect.setAttribute("color", random() % 2 == 0 ? "#F4F7FF" : "#1B2A49");
    }};

// A fifth everywhere, the rest over all three axes, each axis "*" now and then; colours from a
// palette of eight, and one light effect in 40 a flash of 2 to 12 Hz.
const EffectStyle kAuditoriumEffects{
    [](std::mt19937& random) {
        if (random() % 5 == 0) {
            return kNs + "*";
        }
        const auto part = [&random](const char* const* names, unsigned count, unsigned anyOneIn) {
            return random() % anyOneIn == 0 ? std::string("*")
                                            : std::string(names[random() % count]);
        };
        const std::string leftRight = part(kLeftRight, 5, 6);
        const std::string vertical = part(kVertical, 3, 4);
        return kNs + leftRight + ":" + vertical + ":" + part(kFrontBack, 3, 4);
    },
    [](std::mt19937& random, EffectEntry& effect) {
        const char* const palette[] = {"#F4F7FF", "#1B2A49", "#FF6A00", "#00B4FF",
                                       "#FFE08A", "#7A00FF", "#20FF40", "#FF0033"};
        effect.setAttribute("color", palette[random() % 8]);
        if (random() % 40 == 0) {
            effect.kind = EffectKind::Unknown;
            effect.setAttribute(kEffectTypeAttribute, room::kFlashTypeName);
            effect.setAttribute("frequency", std::to_string(2 + random() % 11));
        }
    }};

struct RoomShape {
    const char* fileName;
    std::function<json()> patch;
    const EffectStyle* effects;
};

const RoomShape kSmallRoom{"immersa-room-bench-small.json", smallRoomPatch, &kSmallRoomEffects};
const RoomShape kAuditorium{"immersa-room-bench-auditorium.json", auditoriumPatch,
                            &kAuditoriumEffects};

struct Workload {
    std::string patchPath;
    std::vector<std::unique_ptr<EffectEntry>> owned;
    std::vector<EffectEntry*> effects;

    explicit Workload(const RoomShape& shape) {
        patchPath = (std::filesystem::temp_directory_path() / shape.fileName).string();
        std::ofstream(patchPath) << shape.patch().dump();
        makeEffects(*shape.effects, owned);
        for (const auto& effect : owned) {
            effects.push_back(effect.get());
        }
    }
    ~Workload() { std::remove(patchPath.c_str()); }
};

void BM_SetEffects(benchmark::State& state, const RoomShape* shape) {
    Workload workload(*shape);
    room::RoomDriver driver(workload.patchPath);  // never switched on: nothing is sent
    if (!driver.hasPatch()) {
        state.SkipWithError("the patch was refused");
        return;
    }
    for (auto _ : state) {
        driver.setEffects(workload.effects);
    }
    state.counters["effects"] = static_cast<double>(kEffectCount);
}
BENCHMARK_CAPTURE(BM_SetEffects, small_room_50_on_4, &kSmallRoom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetEffects, auditorium_1000_on_64, &kAuditorium)
    ->Unit(benchmark::kMillisecond);

// What the frame thread does for E1.31 outputs, without the sends: a host tick (the worst case,
// one per frame), the room's frame, every universe rendered and its data packet built, and the
// synchronisation packet when the universes are synchronised.
void BM_Frame(benchmark::State& state, const RoomShape* shape) {
    Workload workload(*shape);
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
    std::vector<std::vector<std::size_t>> fixturesOf(patch.outputs.size());
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        fixturesOf[patch.fixtures[i].output].push_back(i);
    }
    const bool synchronised = patch.outputs[0].synchronised;
    room::Frame frame;
    room::Universe slots;
    std::vector<room::E131Packet> packets(patch.outputs.size());
    room::E131SyncPacket syncPacket;
    double now = 0.0;
    std::uint8_t sequence = 0;
    for (auto _ : state) {
        now += 1.0 / 44.0;
        room.tick(std::fmod(now, 10000.0), now);
        room.frame(now, frame);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            room::renderUniverse(patch, frame, fixturesOf[i], slots);
            room::buildE131Packet(patch.outputs[i], sequence, 0, slots, packets[i]);
        }
        if (synchronised) {
            room::buildE131SyncPacket(patch.outputs[0].cid, sequence, patch.outputs[0].syncUniverse,
                                      syncPacket);
        }
        ++sequence;
        benchmark::DoNotOptimize(packets.data());
        benchmark::DoNotOptimize(syncPacket.data());
    }
    state.counters["devices"] = static_cast<double>(patch.fixtures.size());
    state.counters["universes"] = static_cast<double>(patch.outputs.size());
}
BENCHMARK_CAPTURE(BM_Frame, small_room_50_on_4, &kSmallRoom)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, auditorium_1000_on_64, &kAuditorium)->Unit(benchmark::kMicrosecond);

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

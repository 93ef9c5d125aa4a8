// Levels as a function of media time: fades, durations, overlaps and switch-offs give the levels
// worked out by hand, and the state of a moment does not depend on how the ticks got there.
#include "Room.h"
#include "RoomFixtures.h"

#include <gtest/gtest.h>

namespace room {
namespace {

using immersa::test::EffectList;

constexpr auto kWind = EffectKind::Wind;
constexpr auto kLight = EffectKind::Light;

// The one fixture of a patch that holds a light (every location) and a fan (center, front).
struct TwoFixtures {
    Patch patch = [] {
        Patch p = immersa::test::smallRoomPatch();
        p.fixtures.push_back(immersa::test::fixture("par", kLight, "*", 1, 0));
        p.fixtures.push_back(immersa::test::fixture("fan", kWind, "center:*:front", 6, 1));
        return p;
    }();
    std::set<std::string> problems;
    RoomTimelines build(const EffectList& effects) {
        return buildTimelines(patch, effects.pointers(), problems);
    }
};

struct Probe {
    double time;
    double level;
};

void expectLevels(const Timeline& timeline, const std::vector<Probe>& probes, const char* story) {
    for (const Probe& probe : probes) {
        EXPECT_NEAR(timeline.at(probe.time).level, probe.level, 1e-9)
            << story << ", at " << probe.time << " s";
    }
}

TEST(TimelineTest, LevelsAtChosenTimes) {
    struct Story {
        const char* name;
        EffectList effects;
        std::vector<Probe> probes;
    };
    const std::string front = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front";
    std::vector<Story> stories;
    stories.push_back(
        {"a step at 1.0, scaled by the range's maximum",
         std::move(EffectList().add(
             kWind, 1.0,
             {{"activate", "true"}, {"intensity-value", "50"}, {"intensity-range", "0 200"}})),
         {{0.9, 0.0}, {1.0, 0.25}, {100.0, 0.25}}});
    stories.push_back(
        {"a fade from the level at its start",
         std::move(EffectList()
                       .add(kWind, 0.0, {{"activate", "true"}, {"intensity-value", "20"}})
                       .add(kWind, 2.0,
                            {{"activate", "true"}, {"intensity-value", "80"}, {"fade", "1.0"}})),
         {{1.9, 0.2}, {2.0, 0.2}, {2.5, 0.5}, {3.0, 0.8}, {9.0, 0.8}}});
    stories.push_back(
        {"a duration returns to the level before the effect",
         std::move(
             EffectList()
                 .add(kWind, 0.0, {{"activate", "true"}, {"intensity-value", "30"}})
                 .add(kWind, 2.0,
                      {{"activate", "true"}, {"intensity-value", "100"}, {"duration", "0.5"}})),
         {{2.4, 1.0}, {2.5, 0.3}, {10.0, 0.3}}});
    stories.push_back(
        {"a duration with nothing before returns to 0",
         std::move(EffectList().add(
             kWind, 1.0, {{"activate", "true"}, {"intensity-value", "60"}, {"duration", "2.0"}})),
         {{2.9, 0.6}, {3.0, 0.0}}});
    stories.push_back(
        {"a later effect without a duration takes over from one with a duration",
         std::move(EffectList()
                       .add(kWind, 0.0,
                            {{"activate", "true"}, {"intensity-value", "50"}, {"duration", "10"}})
                       .add(kWind, 5.0, {{"activate", "true"}, {"intensity-value", "80"}})),
         {{4.9, 0.5}, {5.0, 0.8}, {11.0, 0.8}}});
    stories.push_back(
        {"a short effect inside a long one returns to the long one",
         std::move(EffectList()
                       .add(kWind, 0.0,
                            {{"activate", "true"}, {"intensity-value", "50"}, {"duration", "10"}})
                       .add(kWind, 2.0,
                            {{"activate", "true"}, {"intensity-value", "90"}, {"duration", "2"}})),
         {{3.0, 0.9}, {4.5, 0.5}, {10.5, 0.0}}});
    stories.push_back(
        {"an effect that outlasts the one it started in returns to what was before both",
         std::move(EffectList()
                       .add(kWind, 0.0, {{"activate", "true"}, {"intensity-value", "10"}})
                       .add(kWind, 1.0,
                            {{"activate", "true"}, {"intensity-value", "50"}, {"duration", "3"}})
                       .add(kWind, 2.0,
                            {{"activate", "true"}, {"intensity-value", "90"}, {"duration", "10"}})),
         {{5.0, 0.9}, {11.9, 0.9}, {12.0, 0.1}}});
    stories.push_back(
        {"a duration that ends during a fade's parent keeps the fade running",
         std::move(EffectList()
                       .add(kWind, 0.0,
                            {{"activate", "true"}, {"intensity-value", "100"}, {"fade", "10"}})
                       .add(kWind, 2.0,
                            {{"activate", "true"}, {"intensity-value", "0"}, {"duration", "1"}})),
         {{2.5, 0.0}, {4.0, 0.4}, {10.0, 1.0}}});
    stories.push_back(
        {"a switch-off drops to 0 and cancels a pending return",
         std::move(EffectList()
                       .add(kWind, 1.0,
                            {{"activate", "true"}, {"intensity-value", "70"}, {"duration", "5"}})
                       .add(kWind, 3.0, {{"activate", "false"}, {"location", front}})
                       .add(kWind, 4.0, {{"activate", "true"}, {"intensity-value", "20"}})),
         {{2.9, 0.7}, {3.0, 0.0}, {4.0, 0.2}, {6.5, 0.2}}});
    stories.push_back(
        {"effects for another location or without activate change nothing",
         std::move(EffectList()
                       .add(kWind, 1.0,
                            {{"activate", "true"},
                             {"location", "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:*"}})
                       .add(kWind, 2.0, {{"intensity-value", "50"}})
                       .add(kLight, 3.0, {{"activate", "true"}})),
         {{5.0, 0.0}}});
    for (const Story& story : stories) {
        TwoFixtures room;
        const RoomTimelines timelines = room.build(story.effects);
        expectLevels(timelines.fixtures[1], story.probes, story.name);
    }
}

TEST(TimelineTest, ColoursStepAndReturnWithTheLevelAndUnknownTermsChangeNothing) {
    TwoFixtures room;
    EffectList effects;
    effects
        .add(kLight, 0.0, {{"activate", "true"}, {"color", "#1B2A49"}, {"intensity-value", "30"}})
        .add(kLight, 1.0, {{"activate", "true"}, {"color", "#F4F7FF"}, {"duration", "0.3"}})
        .add(kLight, 2.0,
             {{"activate", "true"}, {"color", "urn:mpeg:mpeg-v:01-SI-ColorCS-NS:red"}});
    const RoomTimelines timelines = room.build(effects);
    const Timeline& par = timelines.fixtures[0];
    EXPECT_EQ(par.at(0.5).colour, (Rgb{0x1b, 0x2a, 0x49}));
    EXPECT_EQ(par.at(1.1).colour, (Rgb{0xf4, 0xf7, 0xff}));
    EXPECT_DOUBLE_EQ(par.at(1.1).level, 1.0);
    EXPECT_EQ(par.at(1.3).colour, (Rgb{0x1b, 0x2a, 0x49}));
    EXPECT_DOUBLE_EQ(par.at(1.3).level, 0.3);
    EXPECT_EQ(par.at(2.5).colour, (Rgb{0x1b, 0x2a, 0x49}));
    ASSERT_EQ(room.problems.size(), 1u);
    EXPECT_NE(room.problems.begin()->find("urn:mpeg:mpeg-v:01-SI-ColorCS-NS:red"),
              std::string::npos);
}

TEST(TimelineTest, AnEffectWithAnUnreadableLocationDrivesNothingAndIsNamedOnce) {
    TwoFixtures room;
    EffectList effects;
    effects.add(kLight, 1.0, {{"activate", "true"}, {"location", "left:top"}})
        .add(kLight, 2.0, {{"activate", "true"}, {"location", "left:top"}});
    const RoomTimelines timelines = room.build(effects);
    EXPECT_EQ(timelines.fixtures[0].at(5.0).level, 0.0);
    EXPECT_TRUE(timelines.startTimes.empty());
    EXPECT_EQ(room.problems,
              (std::set<std::string>{"the effect location \"left:top\" is not a location term; its "
                                     "effects drive nothing"}));
}

// The universes the room sends at wall time 100 after the given ticks (the last one at 100).
Universe universeAfter(const Patch& patch, const EffectList& effects,
                       const std::vector<double>& ticks) {
    Room room(patch);
    std::set<std::string> problems;
    room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
    double wall = 100.0 - static_cast<double>(ticks.size());
    for (double tick : ticks) {
        room.tick(tick, wall += 1.0);
    }
    std::vector<Universe> universes;
    universes = immersa::test::universesAt(room, 100.0);
    return universes.at(0);
}

TEST(TimelineTest, SeeksAndTickRatesGiveTheSameStateAsPlayingThrough) {
    TwoFixtures room;
    EffectList effects;
    effects
        .add(kLight, 0.0, {{"activate", "true"}, {"color", "#FF8000"}, {"intensity-value", "40"}})
        .add(kLight, 3.0, {{"activate", "true"}, {"intensity-value", "90"}, {"fade", "4"}})
        .add(kWind, 2.0, {{"activate", "true"}, {"intensity-value", "60"}, {"duration", "8"}})
        .add(kWind, 6.0, {{"activate", "true"}, {"intensity-value", "20"}, {"fade", "2"}});
    std::vector<double> everyTenth;
    for (int tenth = 0; tenth <= 50; ++tenth) {
        everyTenth.push_back(tenth / 10.0);
    }
    const Universe playedThrough = universeAfter(room.patch, effects, everyTenth);
    EXPECT_EQ(playedThrough[0], 166);  // 40 % + (90 - 40) % x 2/4 = 65 % of 255
    EXPECT_EQ(playedThrough[5], 153);  // the fan at 60 %

    const std::vector<std::vector<double>> otherWays = {
        {0.0, 2.5, 5.0},            // slower ticks
        {5.0},                      // straight to the moment
        {0.0, 9.0, 5.0},            // forward past it, then back
        {0.0, 1.0, 7.0, 1.0, 5.0},  // back and forth
    };
    for (const auto& ticks : otherWays) {
        EXPECT_EQ(universeAfter(room.patch, effects, ticks), playedThrough)
            << "ticks ending at 5.0 after " << ticks.size() << " ticks";
    }
}

TEST(PlaybackClockTest, RunsOnFromTheLastTickForATenthAndHolds) {
    struct Reading {
        double now;
        double mediaTime;
    };
    const auto expectReadings = [](const PlaybackClock& clock,
                                   const std::vector<Reading>& readings) {
        for (const Reading& reading : readings) {
            EXPECT_NEAR(clock.at(reading.now), reading.mediaTime, 1e-9) << "at " << reading.now;
        }
    };
    PlaybackClock clock;
    expectReadings(clock, {{50.0, 0.0}});  // before the first tick
    clock.tick(5.0, 100.0);
    expectReadings(clock, {{100.05, 5.05}, {100.1, 5.1}, {130.0, 5.1}});  // then it holds
    clock.tick(5.0, 100.08);  // the same tick again keeps running from the first
    expectReadings(clock, {{100.09, 5.09}});
    clock.tick(2.0, 101.0);  // a seek back
    expectReadings(clock, {{101.0, 2.0}, {101.04, 2.04}});
}

}  // namespace
}  // namespace room

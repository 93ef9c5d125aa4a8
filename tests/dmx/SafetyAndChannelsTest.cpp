// What reaches each channel: the roles of a profile, and the safety limits that hold whatever
// the effects ask (maximum on-time for fog, minimum on and off times for heaters).
#include "DmxFixtures.h"
#include "FixtureRender.h"
#include "Room.h"
#include "SafetyGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace dmx {
namespace {

TEST(ChannelsTest, EachRoleCarriesItsPartOfTheState) {
    struct Case {
        const char* name;
        std::vector<Channel> channels;
        double startLevel;
        FixtureState state;
        std::vector<std::uint8_t> expected;
    };
    const Rgb warm{200, 150, 100};
    const Case cases[] = {
        {"dimmer and RGBW: the white channel takes the common part",
         {{ChannelRole::Dimmer},
          {ChannelRole::Red},
          {ChannelRole::Green},
          {ChannelRole::Blue},
          {ChannelRole::White}},
         0.0,
         {0.5, warm},
         {128, 100, 50, 0, 100}},
        {"RGB without a dimmer: the colour scaled by the level",
         {{ChannelRole::Red}, {ChannelRole::Green}, {ChannelRole::Blue}},
         0.0,
         {0.5, warm},
         {100, 75, 50}},
        {"a fan below its start level runs at the start level",
         {{ChannelRole::Level}},
         0.2,
         {0.1, {}},
         {51}},
        {"a fan above its start level runs at its level",
         {{ChannelRole::Level}},
         0.2,
         {0.6, {}},
         {153}},
        {"a fan at 0 stays off", {{ChannelRole::Level}}, 0.2, {0.0, {}}, {0}},
        {"a relay is on at any level above 0", {{ChannelRole::Switch}}, 0.0, {0.01, {}}, {255}},
        {"a fixed channel keeps its default",
         {{ChannelRole::Fixed, 7}, {ChannelRole::Dimmer}},
         0.0,
         {1.0, {}},
         {7, 255}},
    };
    for (const Case& c : cases) {
        Profile profile;
        profile.channels = c.channels;
        profile.startLevel = c.startLevel;
        std::vector<std::uint8_t> channels(c.channels.size() + 1, 0xee);
        renderFixture(profile, c.state, channels.data());
        EXPECT_EQ(std::vector<std::uint8_t>(channels.begin(), channels.end() - 1), c.expected)
            << c.name;
        EXPECT_EQ(channels.back(), 0xee) << c.name << ": wrote past its channels";
    }
}

struct Ask {
    double now;
    double level;
    double allowed;
};

void expectAllowed(const Profile& profile, const std::vector<Ask>& asks) {
    SafetyGuard guard;
    for (const Ask& ask : asks) {
        EXPECT_DOUBLE_EQ(guard.apply(profile, ask.level, ask.now), ask.allowed)
            << "asked " << ask.level << " at " << ask.now << " s";
    }
}

TEST(SafetyTest, FogSwitchesOffAfterItsMaximumOnTimeUntilAskedOffAndOnAgain) {
    Profile fog;
    fog.maxOnSeconds = 5.0;
    expectAllowed(fog, {{0.0, 1.0, 1.0},
                        {4.9, 1.0, 1.0},
                        {5.0, 1.0, 0.0},
                        {60.0, 0.5, 0.0},  // still asked: stays off
                        {61.0, 0.0, 0.0},
                        {62.0, 1.0, 1.0},  // a new request runs again, for 5 s
                        {66.9, 1.0, 1.0},
                        {67.0, 1.0, 0.0}});
}

TEST(SafetyTest, HeaterKeepsItsMinimumOnAndOffTimes) {
    Profile heater;
    heater.minOnSeconds = 30.0;
    heater.minOffSeconds = 20.0;
    expectAllowed(heater, {{0.0, 0.6, 0.6},   // off since ever: on at once
                           {10.0, 0.0, 0.6},  // asked off after 10 s: held on at its level
                           {29.9, 0.0, 0.6},
                           {30.0, 0.0, 0.0},  // 30 s on: off
                           {40.0, 1.0, 0.0},  // asked on after 10 s off: held off
                           {49.9, 1.0, 0.0},
                           {50.0, 1.0, 1.0},
                           {90.0, 0.0, 0.0}});
}

// The limit runs on the wall clock of the frames: a paused video must not keep the fog flowing.
TEST(SafetyTest, FogInARoomStopsAfterItsMaximumOnTimeWhilePlaybackIsPaused) {
    Patch patch = immersa::test::smallRoomPatch();
    patch.fixtures.push_back(immersa::test::fixture("fog", EffectKind::Fog, "*", 20, 2));
    immersa::test::EffectList effects;
    effects.add(EffectKind::Fog, 1.0, {{"activate", "true"}});
    std::set<std::string> problems;
    Room room(patch);
    room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
    room.tick(1.0, 100.0);  // and no tick after it
    std::vector<Universe> universes;
    for (const auto& [now, expected] :
         std::vector<std::pair<double, int>>{{100.0, 255}, {104.9, 255}, {105.0, 0}, {200.0, 0}}) {
        room.frame(now, universes);
        EXPECT_EQ(universes.at(0)[19], expected) << "at " << now;
    }
}

TEST(SafetyTest, ProfilesWithoutLimitsPassEveryLevel) {
    expectAllowed(Profile{}, {{0.0, 1.0, 1.0}, {1e6, 0.3, 0.3}, {1e6 + 1, 0.0, 0.0}});
}

}  // namespace
}  // namespace dmx

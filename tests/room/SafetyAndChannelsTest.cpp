// What reaches each channel: the roles of a profile, and the safety limits that hold whatever
// the effects ask (maximum on-time for fog, minimum on and off times for heaters).
#include "Room.h"
#include "RoomFixtures.h"
#include "SafetyGuard.h"
#include "dmx/DmxUniverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace room {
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
        universes = immersa::test::universesAt(room, now);
        EXPECT_EQ(universes.at(0)[19], expected) << "at " << now;
    }
}

// Attacks on the maximum on-time, played through a room at 44 frames a second: fog may be on
// for at most max-on-seconds in any span of max-on-seconds plus its cool-down, whatever the
// description asks and whatever the player does with media time and the output.
TEST(SafetyTest, NoDescriptionOrPlayerKeepsFogOnLongerThanItsLimitAllows) {
    constexpr double kFrame = 1.0 / 44.0;
    constexpr double kMaxOn = 10.0;
    struct Case {
        const char* name;
        std::vector<std::pair<double, bool>> effects;  // (media time, activate)
        std::function<double(double)> mediaAt;         // the player's media time at wall time
        std::function<bool(double)> stopped;           // output switched off at wall time
        double span;
        double minOnSeconds;  // the guard must still let the fog run this long in all
    };
    std::vector<std::pair<double, bool>> blinking = {{0.0, true}};
    for (int k = 1; k < 70; ++k) {
        blinking.push_back({9.9 * k, false});
        blinking.push_back({9.9 * k + kFrame, true});
    }
    const auto never = [](double) { return false; };
    const auto wall = [](double now) { return now; };
    const Case cases[] = {
        {"the description blinks off for one frame every 9.9 s", blinking, wall, never, 600.0,
         60.0},
        {"the player scrubs back and forth across an off point",
         {{0.0, true}, {100.0, false}},
         [](double now) { return 91.0 + std::fmod(now, 9.9); },
         never,
         600.0,
         10.0},
        {"the player stops and restarts the output for one frame every 9.9 s",
         {{0.0, true}},
         wall,
         [](double now) { return std::fmod(now, 9.9) < kFrame; },
         600.0,
         10.0},
        {"the player stops the output for its cool-down every 20 s",
         {{0.0, true}},
         wall,
         [](double now) { return std::fmod(now, 20.0) >= 10.0; },
         600.0,
         250.0},
        {"output restarts long after a stop: the fog runs its full time again",
         {{0.0, true}},
         wall,
         [](double now) { return now >= 3.0 && now < 1000.0; },
         1100.0,
         13.0},
    };
    for (const Case& c : cases) {
        Patch patch = immersa::test::smallRoomPatch();
        patch.profiles[2].maxOnSeconds = kMaxOn;
        patch.fixtures.push_back(immersa::test::fixture("fog", EffectKind::Fog, "*", 20, 2));
        immersa::test::EffectList effects;
        for (const auto& [time, on] : c.effects) {
            effects.add(EffectKind::Fog, time, {{"activate", on ? "true" : "false"}});
        }
        std::set<std::string> problems;
        Room room(patch);
        room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
        std::vector<char> on;  // per frame
        std::vector<Universe> universes;
        bool wasStopped = false;
        for (long frame = 0; frame * kFrame < c.span; ++frame) {
            const double now = frame * kFrame;
            const bool stopped = c.stopped(now);
            if (stopped && !wasStopped) {
                room.outputStopped(now);
            }
            wasStopped = stopped;
            if (stopped) {
                on.push_back(0);
                continue;
            }
            room.tick(c.mediaAt(now), now);
            universes = immersa::test::universesAt(room, now);
            on.push_back(universes.at(0)[19] != 0);
        }
        const std::size_t window = static_cast<std::size_t>((kMaxOn + kMaxOn) / kFrame);
        std::size_t inWindow = 0;
        std::size_t most = 0;
        std::size_t total = 0;
        for (std::size_t i = 0; i < on.size(); ++i) {
            inWindow += on[i];
            total += on[i];
            if (i >= window) {
                inWindow -= on[i - window];
            }
            most = std::max(most, inWindow);
        }
        EXPECT_LE(most * kFrame, kMaxOn + kFrame)
            << c.name << ": on " << most * kFrame << " s of a 20 s window";
        EXPECT_GE(total * kFrame, c.minOnSeconds - 2 * kFrame) << c.name;
        std::cout << "[          ] " << c.name << ": on " << 100.0 * total / on.size() << " % of "
                  << c.span << " s\n";
    }
}

TEST(SafetyTest, ACoolDownOfItsOwnKeepsFogOffThatLongAfterACut) {
    Profile fog;
    fog.maxOnSeconds = 5.0;
    fog.coolDownSeconds = 30.0;
    expectAllowed(fog, {{0.0, 1.0, 1.0},
                        {5.0, 1.0, 0.0},
                        {6.0, 0.0, 0.0},
                        {34.9, 1.0, 0.0},  // asked off and on again, but 29.9 s after the cut
                        {35.0, 1.0, 1.0},
                        {36.0, 0.0, 0.0},
                        {37.0, 1.0, 1.0},  // a short off: the same run, cut 5 s after 35
                        {39.9, 1.0, 1.0},
                        {40.0, 1.0, 0.0}});
}

TEST(SafetyTest, ProfilesWithoutLimitsPassEveryLevel) {
    expectAllowed(Profile{}, {{0.0, 1.0, 1.0}, {1e6, 0.3, 0.3}, {1e6 + 1, 0.0, 0.0}});
}

}  // namespace
}  // namespace room

// Lead times and flashes, as the room's frames show them: each device at its own shifted media
// time through playing, seeks and pauses (automatic colour at the picture's own time), and a
// FlashType effect switching a light at its frequency or driving a strobe channel.
#include "PatchReader.h"
#include "Room.h"
#include "RoomFixtures.h"
#include "photosensitive/FlashAuditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace room {
namespace {

using immersa::test::EffectList;

// A fan whose profile leads by 1.5 s, a par whose fixture overrides its profile's 2 s lead with
// -0.5 s, and a shaker without a lead; each fades from 0 to full over 10 s from media time 10.
const char* const kLeadRoom = R"({
  "outputs": [{"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1}],
  "profiles": [
    {"name": "fan", "channels": ["level"], "lead-seconds": 1.5},
    {"name": "par", "channels": ["dimmer", "red", "green", "blue"], "lead-seconds": 2},
    {"name": "shaker", "channels": ["level"]}],
  "fixtures": [
    {"name": "fan", "kind": "wind", "output": "room", "address": 1, "profile": "fan"},
    {"name": "par", "kind": "light", "output": "room", "address": 2, "profile": "par",
     "lead-seconds": -0.5},
    {"name": "shaker", "kind": "vibration", "output": "room", "address": 6, "profile": "shaker"}]
})";

Patch leadRoomPatch() {
    Patch patch;
    std::string error;
    EXPECT_TRUE(parsePatch(kLeadRoom, "lead.json", patch, error)) << error;
    return patch;
}

EffectList fadesFromTen() {
    EffectList effects;
    for (const auto kind : {EffectKind::Wind, EffectKind::Light, EffectKind::Vibration}) {
        effects.add(kind, 10.0, {{"activate", "true"}, {"intensity-value", "100"}, {"fade", "10"}});
    }
    return effects;
}

std::vector<double> tenthsFromTo(double first, double last) {
    std::vector<double> ticks;
    for (long tenth = std::lround(first * 10); tenth <= std::lround(last * 10); ++tenth) {
        ticks.push_back(static_cast<double>(tenth) / 10.0);
    }
    return ticks;
}

TEST(LeadTimeTest, EveryDeviceShowsItsTimelineAtTheMediaTimePlusItsLead) {
    struct Case {
        const char* name;
        std::vector<double> ticks;  // one each 0.1 s of wall time
        double after;               // wall seconds from the last tick to the frame
        double fan;                 // lead 1.5
        double par;                 // lead -0.5
        double shaker;              // no lead
    };
    const Case cases[] = {
        {"playing through to 12.0", tenthsFromTo(0.0, 12.0), 0.0, 0.35, 0.15, 0.2},
        {"between two ticks, at 12.05", tenthsFromTo(0.0, 12.0), 0.05, 0.355, 0.155, 0.205},
        {"the fan already on at 8.6, the others not", tenthsFromTo(0.0, 8.6), 0.0, 0.01, 0.0, 0.0},
        {"the par still dark at 10.4", tenthsFromTo(9.0, 10.4), 0.0, 0.19, 0.0, 0.04},
        {"a seek forward from 1 to 15", {1.0, 15.0}, 0.0, 0.65, 0.45, 0.5},
        {"a seek back from 18 to 9.8", {1.0, 18.0, 9.8}, 0.0, 0.13, 0.0, 0.0},
        {"a seek back from 25 to 19.8", {25.0, 19.8}, 0.0, 1.0, 0.93, 0.98},
        {"paused at 12.0: 30 s later the time holds a tenth on", tenthsFromTo(0.0, 12.0), 30.0,
         0.36, 0.16, 0.21},
        {"paused at 8.4 and 10.4: nobody moves on", {8.4, 10.4}, 600.0, 0.2, 0.0, 0.05},
    };
    const Patch patch = leadRoomPatch();
    const EffectList effects = fadesFromTen();
    for (const Case& c : cases) {
        Room room(patch);
        std::set<std::string> problems;
        room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
        double wall = 100.0;
        for (double tick : c.ticks) {
            room.tick(tick, wall += 0.1);
        }
        Frame frame;
        room.frame(wall + c.after, frame);
        ASSERT_EQ(frame.devices.size(), 3u);
        EXPECT_NEAR(frame.devices[0].level, c.fan, 1e-9) << c.name << ": the fan";
        EXPECT_NEAR(frame.devices[1].level, c.par, 1e-9) << c.name << ": the par";
        EXPECT_NEAR(frame.devices[2].level, c.shaker, 1e-9) << c.name << ": the shaker";
    }
}

// Automatic colour is the picture now: a light with a lead shows it in the first frame after it
// arrives, whatever its timeline holds at the shifted time.
TEST(LeadTimeTest, AutomaticColourIsNotShifted) {
    const Patch patch = leadRoomPatch();
    EffectList effects;
    effects.add(EffectKind::Light, 10.0, {{"activate", "true"}, {"color", "#102030"}});
    Room room(patch);
    std::set<std::string> problems;
    room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
    room.setAutoColour(true);
    room.tick(10.2, 100.0);  // the par's timeline at 9.7: still dark
    Location everywhere;
    parseLocation("*:*:*", everywhere);
    room.setRegionColour(everywhere, Rgb{200, 100, 50});
    room.frameDone();
    Frame frame;
    room.frame(100.0, frame);
    EXPECT_EQ(frame.devices[1].colour, (Rgb{200, 100, 50}));
    EXPECT_DOUBLE_EQ(frame.devices[1].level, 1.0);

    room.setAutoColour(false);
    room.frame(100.0, frame);
    EXPECT_DOUBLE_EQ(frame.devices[1].level, 0.0) << "off again: the timeline at 9.7";
}

// A par without a strobe channel and one with a strobe channel (slowest 1 Hz at 10, fastest
// 25 Hz at 250), both at 30 % from 0; a flash at 5 Hz and 80 % from 2.0 for 1 s.
struct FlashRoom {
    Patch patch = [] {
        Patch p = immersa::test::smallRoomPatch();
        Profile strobePar{"strobe-par", {{ChannelRole::Dimmer}, {ChannelRole::Strobe, 5}}};
        strobePar.channels[1].slowValue = 10;
        strobePar.channels[1].fastValue = 250;
        strobePar.channels[1].slowHz = 1.0;
        strobePar.channels[1].fastHz = 25.0;
        p.profiles.push_back(strobePar);
        p.fixtures.push_back(immersa::test::fixture("par", EffectKind::Light, "*", 1, 0));
        p.fixtures.push_back(
            immersa::test::fixture("strobe", EffectKind::Light, "*", 6, p.profiles.size() - 1));
        p.photosensitiveLimit = false;  // the flash itself, as the timelines play it
        return p;
    }();
    std::set<std::string> problems;

    static EffectList flash(const std::map<std::string, std::string>& attributes) {
        EffectList effects;
        effects.add(EffectKind::Light, 0.0, {{"activate", "true"}, {"intensity-value", "30"}});
        std::map<std::string, std::string> all = {{"activate", "true"},
                                                  {kEffectTypeAttribute, kFlashTypeName},
                                                  {"intensity-value", "80"},
                                                  {"duration", "1"}};
        for (const auto& [name, value] : attributes) {
            all[name] = value;
        }
        effects.add(EffectKind::Unknown, 2.0, all);
        return effects;
    }

    // Channels 1 (the par's dimmer), 6 and 7 (the strobe par's dimmer and strobe) at media time.
    std::vector<int> at(const EffectList& effects, double mediaTime) {
        Room room(patch);
        room.setTimelines(buildTimelines(patch, effects.pointers(), problems));
        room.tick(mediaTime, 100.0);
        const Universe slots = immersa::test::universesAt(room, 100.0).at(0);
        return {slots[0], slots[5], slots[6]};
    }
};

TEST(FlashTest, AFlashSwitchesALightAtItsFrequencyAndAStrobeChannelPlaysIt) {
    struct Probe {
        double time;
        std::vector<int> channels;
    };
    const int steady = 77;  // 30 %
    const int flash = 204;  // 80 %
    const int strobe = 50;  // 5 Hz: 10 + (5 - 1) / (25 - 1) x 240
    const Probe probes[] = {
        {1.99, {steady, steady, 5}},  // before: the strobe channel at its default
        {2.0, {flash, flash, strobe}},  {2.09, {flash, flash, strobe}},
        {2.1, {0, flash, strobe}},  // the unlit half of the first period
        {2.19, {0, flash, strobe}},     {2.2, {flash, flash, strobe}},
        {2.85, {flash, flash, strobe}}, {2.95, {0, flash, strobe}},
        {3.0, {steady, steady, 5}},  // the duration is over: the state before it
        {10.0, {steady, steady, 5}},
    };
    FlashRoom room;
    const EffectList effects = FlashRoom::flash({{"frequency", "5"}});
    for (const Probe& probe : probes) {
        EXPECT_EQ(room.at(effects, probe.time), probe.channels) << "at " << probe.time << " s";
    }
    EXPECT_TRUE(room.problems.empty());
}

TEST(FlashTest, AFrequencyThatIsNotAbove0AndAtMost60HzIsOneProblemAndDrivesNothing) {
    struct Case {
        std::map<std::string, std::string> attributes;
        std::string problem;  // empty: the flash plays
    };
    const std::string bounds = "is not above 0 and at most 60 Hz; the flash drives nothing";
    const Case cases[] = {
        {{}, "the flash frequency \"\" " + bounds},
        {{{"frequency", "0"}}, "the flash frequency \"0\" " + bounds},
        {{{"frequency", "-3"}}, "the flash frequency \"-3\" " + bounds},
        {{{"frequency", "60.5"}}, "the flash frequency \"60.5\" " + bounds},
        {{{"frequency", "fast"}}, "the flash frequency \"fast\" " + bounds},
        {{{"frequency", "60"}}, ""},
    };
    for (const Case& c : cases) {
        FlashRoom room;
        const std::vector<int> channels = room.at(FlashRoom::flash(c.attributes), 2.0);
        if (c.problem.empty()) {
            EXPECT_TRUE(room.problems.empty()) << *room.problems.begin();
            EXPECT_EQ(channels, (std::vector<int>{204, 204, 250}));
        } else {
            EXPECT_EQ(room.problems, std::set<std::string>{c.problem});
            EXPECT_EQ(channels, (std::vector<int>{77, 77, 5})) << c.problem;
        }
    }
}

// Another type of kind 0 is nobody's: it drives no light, and says nothing.
TEST(FlashTest, AnotherTypeWithoutAKindDrivesNothing) {
    FlashRoom room;
    const std::vector<int> channels = room.at(
        FlashRoom::flash({{kEffectTypeAttribute, "RigidBodyMotionType"}, {"frequency", "5"}}), 2.0);
    EXPECT_EQ(channels, (std::vector<int>{77, 77, 5}));
    EXPECT_TRUE(room.problems.empty());
}

// With the photosensitive limit on (the default), a 5 Hz flash played at 44 frames a second is
// what the rule calls hazardous: the light the room shows is not, while the same room without
// the limit is, and a fast strobe channel is held steady with one notice.
TEST(FlashTest, ThePhotosensitiveLimitKeepsAFlashFromBeingHazardous) {
    for (const bool limited : {true, false}) {
        SCOPED_TRACE(limited ? "limited" : "off");
        FlashRoom flashRoom;
        flashRoom.patch.photosensitiveLimit = limited;
        const EffectList effects = FlashRoom::flash({{"frequency", "5"}, {"duration", "3"}});
        Room room(flashRoom.patch);
        room.setTimelines(buildTimelines(flashRoom.patch, effects.pointers(), flashRoom.problems));
        FlashAuditor audit(1);
        std::set<int> strobeValues;
        for (int i = 0; i < 44 * 6; ++i) {
            const double now = 100.0 + i / 44.0;
            room.tick(i / 44.0, now);
            const Universe slots = immersa::test::universesAt(room, now).at(0);
            // the par as it shines: its dimmer over its colour and white channels
            const auto channel = [&slots](int colour) {
                return static_cast<std::uint8_t>(slots[0] *
                                                 std::min(255, slots[colour] + slots[4]) / 255);
            };
            const Rgb8 shown{channel(1), channel(2), channel(3)};
            audit.add(now, &shown, 1);
            strobeValues.insert(slots[6]);
        }
        EXPECT_EQ(audit.hazardous(), !limited);
        EXPECT_EQ(strobeValues, (limited ? std::set<int>{5} : std::set<int>{5, 50}));
        const std::vector<std::string> notices = room.takeNotices();
        EXPECT_EQ(notices.size(), limited ? 1u : 0u);
        if (limited && !notices.empty()) {
            EXPECT_NE(notices[0].find("fixture \"strobe\": a strobe of 5"), std::string::npos)
                << notices[0];
        }
    }
}

}  // namespace
}  // namespace room

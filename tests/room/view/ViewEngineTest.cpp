// What the engine gives the view beyond levels: the effect that drives each device, the pieces
// of what comes next (at the device's lead), whether playback runs, and the patch's view section
// with the virtual room it allows.
#include "../RoomFixtures.h"

#include "PatchReader.h"
#include "Room.h"
#include "RoomDriver.h"
#include "view/ViewJson.h"

#include "support/SystemAccess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace room {
namespace {

using immersa::test::EffectList;

constexpr auto kWind = EffectKind::Wind;

Patch fanPatch(double leadSeconds) {
    Patch patch = immersa::test::smallRoomPatch();
    patch.fixtures.push_back(immersa::test::fixture("fan", kWind, "*", 1, 1));
    patch.fixtures.back().leadSeconds = leadSeconds;
    return patch;
}

// A fan: to 40 % at 2 s over a 2 s fade, to 100 % at 6 s for 1 s (then back to 40 %), off at
// 9 s; a light that reaches no fixture of the patch in between.
EffectList fanStory() {
    EffectList effects;
    effects.add(kWind, 2.0, {{"activate", "true"}, {"intensity-value", "40"}, {"fade", "2"}});
    effects.add(EffectKind::Light, 3.0, {{"activate", "true"}, {"location", "left:top:front"}});
    effects.add(kWind, 6.0, {{"activate", "true"}, {"duration", "1"}, {"id", "gust"}});
    effects.add(kWind, 9.0, {{"activate", "false"}});
    return effects;
}

TEST(ViewEngine, EachMomentNamesTheEffectThatDrivesTheDevice) {
    const Patch patch = fanPatch(0.0);
    std::set<std::string> problems;
    const RoomTimelines timelines = buildTimelines(patch, fanStory().pointers(), problems);
    struct Moment {
        double time;
        int effect;  // position in the list, -1: none
    };
    // The gust's end gives the fade's effect back; the switch-off drives it from then on.
    for (const Moment& m : {Moment{1.0, -1}, Moment{2.0, 0}, Moment{5.0, 0}, Moment{6.5, 2},
                            Moment{7.5, 0}, Moment{9.5, 3}}) {
        EXPECT_EQ(timelines.fixtures[0].at(m.time).effect, m.effect) << "at " << m.time;
    }
    ASSERT_EQ(timelines.effects.size(), 4u);
    EXPECT_EQ(timelines.effects[0].id, "#1");
    EXPECT_EQ(timelines.effects[2].id, "gust");
    EXPECT_DOUBLE_EQ(timelines.effects[2].time, 6.0);
}

TEST(ViewEngine, ComingLevelsArePiecesFromTheMediaTimeAtTheDevicesLead) {
    struct Piece {
        double start, end, from, to;
        int effect;
    };
    struct Case {
        const char* name;
        double lead;
        double mediaTime;
        double seconds;
        std::vector<Piece> pieces;
    };
    const std::vector<Case> cases = {
        {"from the start",
         0.0,
         0.0,
         10.0,
         {{0, 2, 0, 0, -1},
          {2, 4, 0, 0.4, 0},
          {4, 6, 0.4, 0.4, 0},
          {6, 7, 1, 1, 2},
          {7, 9, 0.4, 0.4, 0},
          {9, 10, 0, 0, 3}}},
        {"inside the fade", 0.0, 3.0, 2.0, {{0, 1, 0.2, 0.4, 0}, {1, 2, 0.4, 0.4, 0}}},
        {"a lead of 1.5 s looks further",
         1.5,
         4.0,
         2.0,
         {{0, 0.5, 0.4, 0.4, 0}, {0.5, 1.5, 1, 1, 2}, {1.5, 2, 0.4, 0.4, 0}}},
        {"after the last change", 0.0, 20.0, 10.0, {{0, 10, 0, 0, 3}}},
    };
    for (const Case& c : cases) {
        const Patch patch = fanPatch(c.lead);
        std::set<std::string> problems;
        const RoomTimelines timelines = buildTimelines(patch, fanStory().pointers(), problems);
        const std::vector<LevelPiece> pieces =
            comingLevels(patch, timelines, 0, c.mediaTime, c.seconds);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].start, c.pieces[i].start, 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].end, c.pieces[i].end, 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].fromLevel, c.pieces[i].from, 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].toLevel, c.pieces[i].to, 1e-9) << c.name << " piece " << i;
            EXPECT_EQ(pieces[i].effect, c.pieces[i].effect) << c.name << " piece " << i;
        }
    }
}

TEST(ViewEngine, FramesSayWhetherTicksArriveAndCarryTheirTimelines) {
    Room room(fanPatch(0.0));
    EffectList effects = fanStory();
    std::set<std::string> problems;
    RoomTimelines timelines = buildTimelines(room.patch(), effects.pointers(), problems);
    timelines.description = "fan story";
    room.setTimelines(std::move(timelines));
    Frame frame;
    room.frame(100.0, frame);
    EXPECT_FALSE(frame.playing) << "before the first tick";
    room.tick(6.0, 100.0);
    room.tick(6.1, 100.1);
    room.frame(100.15, frame);
    EXPECT_TRUE(frame.playing);
    ASSERT_NE(frame.timelines, nullptr);
    EXPECT_EQ(frame.timelines->description, "fan story");
    EXPECT_EQ(frame.devices[0].effect, 2);
    room.tick(6.1, 100.2);  // the same time again: a pause
    room.frame(101.0, frame);
    EXPECT_FALSE(frame.playing);
    EXPECT_NEAR(frame.mediaTime, 6.2, 1e-9);

    const nlohmann::json message = nlohmann::json::parse(frameJson(room.patch(), frame));
    EXPECT_EQ(message["description"], "fan story");
    EXPECT_EQ(message["playing"], false);
    EXPECT_EQ(message["devices"][0]["effect"]["id"], "gust");
    EXPECT_EQ(message["devices"][0]["coming"][0][2], 1.0);
}

TEST(ViewEngine, TheViewSectionAndTheVirtualRoomItAllows) {
    const std::string profiles = R"("profiles": [{"name": "fan", "channels": ["level"]}],)";
    const std::string fixtures =
        R"("fixtures": [{"name": "fan", "kind": "wind", "profile": "fan"},
                         {"name": "fan 2", "kind": "wind", "profile": "fan"}])";
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // nullptr: read
        const char* host;
        int port;
    };
    const std::vector<Case> cases = {
        {"a virtual room on the default address", "{\"view\": {}, " + profiles + fixtures, nullptr,
         "127.0.0.1", 8090},
        {"another address", "{\"view\": {\"listen\": \"0.0.0.0:9000\"}, " + profiles + fixtures,
         nullptr, "0.0.0.0", 9000},
        {"IPv6 and any port", "{\"view\": {\"listen\": \"[::1]:0\"}, " + profiles + fixtures,
         nullptr, "::1", 0},
        {"no port", "{\"view\": {\"listen\": \"127.0.0.1\"}, " + profiles + fixtures,
         "p.json: the view: field \"listen\": needs an address and a port such as "
         "\"127.0.0.1:8090\"",
         "", 0},
        {"a port past 65535",
         "{\"view\": {\"listen\": \"127.0.0.1:70000\"}, " + profiles + fixtures,
         "p.json: the view: field \"listen\": needs an address", "", 0},
        {"a misspelt field", "{\"view\": {\"listn\": \"127.0.0.1:1\"}, " + profiles + fixtures,
         "p.json: the view: unknown field \"listn\"", "", 0},
        {"no view: outputs are needed", "{" + profiles + fixtures,
         "p.json: the list \"outputs\" is missing", "", 0},
    };
    for (const Case& c : cases) {
        Patch patch;
        std::string error;
        const bool read = parsePatch(c.text + "}", "p.json", patch, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(read) << c.name << ": " << error;
            EXPECT_TRUE(patch.view.enabled) << c.name;
            EXPECT_EQ(patch.view.host, c.host) << c.name;
            EXPECT_EQ(patch.view.port, c.port) << c.name;
            EXPECT_EQ(patch.fixtures.size(), 2u) << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        }
    }
}

TEST(ViewEngine, TheExampleVirtualRoomIsRead) {
    Patch patch;
    std::string error;
    ASSERT_TRUE(readPatchFile(IMMERSA_SOURCE_DIR "/examples/room-view.json", patch, error))
        << error;
    EXPECT_TRUE(patch.outputs.empty());
    EXPECT_TRUE(patch.view.enabled);
    EXPECT_EQ(patch.view.port, 8090);
}

TEST(ViewEngine, ThePluginTakesTheDescriptionsNameFromTheHost) {
    const immersa::test::TempDirectory folder;
    const std::string patchPath = folder.write("room.json", R"({"view": {"listen": "127.0.0.1:0"},
                         "profiles": [{"name": "fan", "channels": ["level"]}],
                         "fixtures": [{"name": "fan", "kind": "wind", "profile": "fan"}]})");
    struct Case {
        const char* name;  // null: the host names none
        const char* shown;
    };
    for (const Case& c : {Case{"storm-scene.xml", "storm-scene.xml"}, Case{nullptr, ""}}) {
        const std::string name = c.name == nullptr ? "" : c.name;
        immersa::test::setEnvironment(kDescriptionVariable, c.name == nullptr ? nullptr : &name);
        RoomDriver driver(patchPath);
        ASSERT_TRUE(driver.hasPatch());
        driver.setEffects(fanStory().pointers());
        const Frame frame = driver.frameAt(FrameLoop::now());
        ASSERT_NE(frame.timelines, nullptr);
        EXPECT_EQ(frame.timelines->description, c.shown);
        EXPECT_EQ(frame.timelines->effects.size(), 4u);
    }
    immersa::test::setEnvironment(kDescriptionVariable, nullptr);
}

}  // namespace
}  // namespace room

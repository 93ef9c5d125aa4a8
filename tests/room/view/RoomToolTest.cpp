// `immersa room check` and `immersa room test`: the check's findings over a table of small
// patches and descriptions, and the device test's sequence as a real E1.31 receiver on a loopback
// socket sees it (one device after another, zeros at the end).
#include "../RoomFixtures.h"
#include "../UdpReceiver.h"

#include "dmx/DmxUniverse.h"
#include "e131/E131Packets.h"
#include "room/DeviceTest.h"
#include "room/RoomCheck.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

namespace immersa::test {
namespace {

using tool::checkRoom;
using tool::RoomFindings;

// A par on the left, a fan in front, a fog relay at the back.
room::Patch checkPatch(std::uint16_t port = 5568) {
    room::Patch patch = smallRoomPatch(port);
    patch.fixtures.push_back(fixture("par-left", EffectKind::Light, "left:*:*", 1, 0));
    patch.fixtures.push_back(fixture("fan", EffectKind::Wind, "center:*:front", 6, 1));
    patch.fixtures.push_back(fixture("fog", EffectKind::Fog, "*:*:back", 7, 2));
    return patch;
}

TEST(RoomCheck, FindingsForSmallDescriptions) {
    const std::string ns = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:";
    struct Case {
        const char* name;
        EffectList effects;
        std::vector<std::string> unreached;  // "kind at location xN"
        std::vector<std::string> idle;
        std::vector<std::string> overlaps;  // "device: first/second"
        bool clean;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"every device driven, nothing overlaps",
         std::move(
             EffectList()
                 .add(EffectKind::Light, 0, {{"activate", "true"}, {"location", ns + "left:*:*"}})
                 .add(EffectKind::Wind, 1, {{"activate", "true"}, {"duration", "2"}})
                 .add(EffectKind::Wind, 3, {{"activate", "true"}})
                 .add(EffectKind::Fog, 4, {{"activate", "true"}, {"location", ns + "*:*:back"}})),
         {},
         {},
         {},
         true});
    cases.push_back(
        {"wind at the back and light on the right reach nothing",
         std::move(
             EffectList()
                 .add(EffectKind::Wind, 1,
                      {{"activate", "true"}, {"location", ns + "center:*:back"}})
                 .add(EffectKind::Wind, 2,
                      {{"activate", "true"}, {"location", ns + "center:*:back"}})
                 .add(EffectKind::Light, 3, {{"activate", "true"}, {"location", ns + "right:*:*"}})
                 .add(EffectKind::Scent, 4, {{"activate", "true"}})),
         {"light at " + ns + "right:*:* x1", "scent at * x1", "wind at " + ns + "center:*:back x2"},
         {"par-left", "fan", "fog"},
         {},
         false});
    cases.push_back(
        {"a gust inside a longer wind overlaps it; a switch-off ends the run",
         std::move(EffectList()
                       .add(EffectKind::Wind, 1, {{"activate", "true"}, {"duration", "5"}})
                       .add(EffectKind::Wind, 2, {{"activate", "true"}, {"duration", "1"}})
                       .add(EffectKind::Wind, 7, {{"activate", "true"}, {"duration", "3"}})
                       .add(EffectKind::Wind, 8, {{"activate", "false"}})
                       .add(EffectKind::Wind, 8.5, {{"activate", "true"}})),
         {},
         {"par-left", "fog"},
         {"fan: #1/#2"},
         false});
    cases.push_back({"an unreadable location term reaches nothing",
                     std::move(EffectList().add(EffectKind::Wind, 1,
                                                {{"activate", "true"}, {"location", "left:"}})),
                     {"wind at left: x1"},
                     {"par-left", "fan", "fog"},
                     {},
                     false});
    for (const Case& c : cases) {
        const RoomFindings found = checkRoom(checkPatch(), c.effects.pointers());
        std::vector<std::string> unreached, overlaps;
        for (const auto& group : found.unreached) {
            unreached.push_back(group.kind + " at " + group.location + " x" +
                                std::to_string(group.count));
        }
        for (const auto& overlap : found.overlaps) {
            overlaps.push_back(overlap.fixture + ": " + overlap.first + "/" + overlap.second);
        }
        EXPECT_EQ(unreached, c.unreached) << c.name;
        EXPECT_EQ(found.idleFixtures, c.idle) << c.name;
        EXPECT_EQ(overlaps, c.overlaps) << c.name;
        EXPECT_EQ(found.clean(), c.clean) << c.name;
    }
}

TEST(RoomCheck, TheBusiestSecondsComeFirst) {
    EffectList effects;
    for (double time : {1.0, 5.2, 5.5, 5.9, 7.0, 7.1}) {
        effects.add(EffectKind::Wind, time, {{"activate", "true"}});
    }
    effects.add(EffectKind::Wind, 5.6, {{"activate", "false"}});  // a switch-off starts nothing
    const RoomFindings found = checkRoom(checkPatch(), effects.pointers());
    ASSERT_EQ(found.busiest.size(), 3u);
    EXPECT_EQ(found.busiest[0].from, 5.0);
    EXPECT_EQ(found.busiest[0].starts, 3);
    EXPECT_EQ(found.busiest[1].from, 7.0);
    EXPECT_EQ(found.busiest[1].starts, 2);
    EXPECT_EQ(found.busiest[2].from, 1.0);
}

TEST(RoomCheck, TheCommandsExitStatusAndJson) {
    const std::string examples = IMMERSA_EXAMPLES_DIR;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* printed;  // a part of standard output, or of standard error for status 2
    };
    const std::vector<Case> cases = {
        {{"check", examples + "/room-view.json", examples + "/storm-scene.xml"}, 0, "clean"},
        {{"check", examples + "/room.json", examples + "/storm-scene.xml"},
         1,
         "no effect reaches: fog-machine"},
        {{"check", examples + "/room.json"}, 0, "clean"},
        {{"check", examples + "/storm-scene.xml"}, 1, "patch: "},
        {{"check", examples + "/room.json", examples + "/no-such.xml"}, 1, "description: "},
        {{"check"}, 2, "no PATCH given"},
        {{"check", "a", "b", "c"}, 2, "at most one DESCRIPTION"},
        {{"check", "--jsno", "a"}, 2, "--jsno"},
        {{"inspect"}, 2, "unknown room command inspect"},
        {{"test", examples + "/room.json", "nobody"}, 2, "no device called nobody"},
        {{"test", "--hold", examples + "/room.json"}, 2, "--hold holds one device"},
        {{"test", "--step", "0", examples + "/room.json"}, 2, "--step needs seconds"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {IMMERSA_TOOL_PATH, "room"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult result = runProcess(argv);
        EXPECT_EQ(result.exitStatus, c.status) << c.args[0] << " " << result.err;
        const std::string& printed = c.status == 2 ? result.err : result.out;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
    const ProcessResult json = runProcess({IMMERSA_TOOL_PATH, "room", "check", "--json",
                                           examples + "/room.json", examples + "/storm-scene.xml"});
    EXPECT_EQ(json.exitStatus, 1);
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["clean"], false);
    EXPECT_EQ(report["idle"], nlohmann::json::array({"fog-machine"}));
    EXPECT_EQ(report["unreached"][0]["kind"], "spraying");
    EXPECT_EQ(report["busiest"][0]["from"], 12.0);
}

// Every E1.31 data packet's slots until the stream ends, with runs of equal ones kept once.
std::vector<room::Universe> distinctSlots(UdpReceiver& receiver) {
    std::vector<room::Universe> seen;
    while (true) {
        const std::vector<std::uint8_t> packet = receiver.receive(3000);
        if (packet.size() != room::kE131PacketSize) {
            if (packet.empty()) {
                ADD_FAILURE() << "the stream never ended";
                return seen;
            }
            continue;
        }
        if (packet[112] & room::kE131StreamTerminated) {
            return seen;
        }
        room::Universe slots{};
        std::copy(packet.begin() + 126, packet.end(), slots.begin());
        if (seen.empty() || seen.back() != slots) {
            seen.push_back(slots);
        }
    }
}

TEST(RoomDeviceTest, EachDeviceInTurnThroughTheRealOutputThenZeros) {
    UdpReceiver receiver;
    const room::Patch patch = checkPatch(receiver.port());
    const std::vector<tool::DeviceTestStep> steps = tool::deviceTestSteps(patch, {0, 2, 1});
    std::vector<std::string> said;
    for (const auto& step : steps) {
        said.push_back(patch.fixtures[step.fixture].name + ": " + step.what);
    }
    EXPECT_EQ(said,
              (std::vector<std::string>{"par-left: red", "par-left: green", "par-left: blue",
                                        "par-left: white", "fog: on", "fan: 50 %", "fan: 100 %"}));

    std::vector<room::Universe> received;
    std::thread capture([&] { received = distinctSlots(receiver); });
    tool::DeviceTestRun run;
    run.stepSeconds = 0.4;  // its dark gaps last 0.1 s: several frames even on a loaded machine
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(tool::runDeviceTest(patch, "room.json", steps, run, out, error)) << error;
    capture.join();

    // What the universe holds for each step alone, with dark gaps between devices.
    const auto universe = [&](const tool::DeviceTestStep* step) {
        room::Frame frame;
        frame.started = true;
        frame.devices.resize(patch.fixtures.size());
        if (step != nullptr) {
            frame.devices[step->fixture] = step->state;
        }
        return room::renderUniverses(patch, frame)[0];
    };
    std::vector<room::Universe> expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && steps[i].fixture != steps[i - 1].fixture) {
            expected.push_back(universe(nullptr));
        }
        expected.push_back(universe(&steps[i]));
    }
    expected.push_back(universe(nullptr));
    if (!received.empty() && received.front() == universe(nullptr)) {
        received.erase(received.begin());  // a dark frame before the first step
    }
    ASSERT_EQ(received.size(), expected.size()) << out.str();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i], expected[i]) << "state " << i;
    }
    EXPECT_EQ(expected[0][0], 255) << "red: the dimmer full";
    EXPECT_EQ(expected[0][1], 255);
    EXPECT_EQ(out.str(),
              "par-left: red\npar-left: green\npar-left: blue\npar-left: white\n"
              "fog: on\nfan: 50 %\nfan: 100 %\ndone: every device is off\n");
}

TEST(RoomDeviceTest, ARelayStaysWithinItsMaximumOnTime) {
    UdpReceiver receiver;
    room::Patch patch = checkPatch(receiver.port());
    patch.profiles[2].maxOnSeconds = 0.25;  // the fog relay, on for a step of 1 s
    int onPackets = 0;
    int packets = 0;
    std::thread capture([&] {
        while (true) {
            const std::vector<std::uint8_t> packet = receiver.receive(3000);
            if (packet.size() != room::kE131PacketSize ||
                (packet[112] & room::kE131StreamTerminated)) {
                return;
            }
            ++packets;
            onPackets += packet[126 + 6] == 255 ? 1 : 0;  // the fog's channel 7
        }
    });
    tool::DeviceTestRun run;
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(tool::runDeviceTest(patch, "room.json", tool::deviceTestSteps(patch, {2}), run, out,
                                    error));
    capture.join();
    // 44 frames a second: some 11 on in the quarter second, never the step's 44.
    EXPECT_GT(onPackets, 0);
    EXPECT_LT(onPackets, 25) << "of " << packets << " packets";
    EXPECT_GT(packets, 35);
}

TEST(RoomDeviceTest, HoldKeepsTheLastStateUntilEnterThenEverythingIsOff) {
    UdpReceiver receiver;
    const TempDirectory folder;
    const std::string patch = folder.write(
        "room.json",
        R"({"outputs": [{"name": "room", "protocol": "e131", "destination": "127.0.0.1",
                          "port": )" +
            std::to_string(receiver.port()) + R"(, "universe": 1}],
            "profiles": [{"name": "par", "channels": ["dimmer", "red", "green", "blue"]}],
            "fixtures": [{"name": "par", "kind": "light", "output": "room", "address": 1,
                          "profile": "par"}]})");
    std::vector<room::Universe> received;
    std::thread capture([&] { received = distinctSlots(receiver); });
    const ProcessResult result = runProcess(
        {IMMERSA_TOOL_PATH, "room", "test", "--step", "0.1", "--hold", patch, "par"}, "\n");
    capture.join();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "par: red\npar: green\npar: blue\npar: white\n"
              "held: press Enter to switch it off\ndone: every device is off\n");
    ASSERT_GE(received.size(), 2u);
    const room::Universe white = received[received.size() - 2];
    EXPECT_EQ((std::vector<int>{white[0], white[1], white[2], white[3]}),
              (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(received.back(), room::Universe{});
}

TEST(RoomDeviceTest, AStopEndsTheSequenceWithEveryDeviceOff) {
    UdpReceiver receiver;
    const room::Patch patch = checkPatch(receiver.port());
    std::vector<room::Universe> received;
    std::thread capture([&] { received = distinctSlots(receiver); });
    tool::DeviceTestRun run;
    run.stepSeconds = 30;
    int asked = 0;
    run.stopRequested = [&asked] { return ++asked > 20; };  // some 0.2 s into the first step
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(tool::runDeviceTest(patch, "room.json", tool::deviceTestSteps(patch, {0, 1}), run,
                                    out, error));
    capture.join();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), room::Universe{});
    EXPECT_EQ(out.str(), "par-left: red\nstopped: every device is off\n");
}

}  // namespace
}  // namespace immersa::test

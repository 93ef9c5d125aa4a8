// The plug-in from disk, loaded by the library from an installation folder with the example
// patch, sending to a real olad: the channels olad reports at chosen media times of the storm
// scene are the timeline's, automatic colour reaches the pars, stopping leaves every channel at
// 0, a new run is seen from its first frame, and two synchronised universes both show their
// levels. E1.31 unicast and multicast, and Art-Net.
#include "OladNamespace.h"
#include "PatchReader.h"
#include "RoomDriver.h"
#include "RoomFixtures.h"
#include "e131/E131Packets.h"
#include "net/UdpSender.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace immersa::test {
namespace {

const std::string kExamples = IMMERSA_EXAMPLES_DIR;
constexpr std::size_t kPatchedChannels = 15;

// A level from 0 to 1 as the driver puts it on the wire.
int byte(double level) {
    return static_cast<int>(std::lround(level * 255.0));
}

// The example patch, with its output changed by edits of (text to find, replacement).
std::string examplePatch(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::ifstream file(kExamples + "/room.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string patch = text.str();
    for (const auto& [from, to] : edits) {
        const std::size_t at = patch.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            patch.replace(at, from.size(), to);
        }
    }
    return patch;
}

struct Variant {
    const char* name;
    const char* protocol;
    const char* destination;
    std::vector<std::pair<std::string, std::string>> edits;
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

class OladTest : public ::testing::TestWithParam<Variant> {
  protected:
    void SetUp() override {
        std::string reason;
        if (!olad.start(GetParam().protocol, reason)) {
            GTEST_SKIP() << reason;
        }
        folder.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
        folder.writePluginList("room.so;1;");
        std::ofstream(folder.path() + "/room.json") << examplePatch(GetParam().edits);
    }

    std::unique_ptr<Immersa> makeFacade(bool autoColor) {
        StdoutCapture quiet;
        auto facade = std::make_unique<Immersa>(false, false, autoColor, 64, 48);
        EXPECT_EQ(facade->getDeviceContextErrorMessage(), 0);
        return facade;
    }

    // Every tenth of a second from first to last, as a host playing through.
    static void playThrough(Immersa& facade, double first, double last) {
        for (long tenth = std::lround(first * 10); tenth <= std::lround(last * 10); ++tenth) {
            facade.playEffectAtTimeAbs(static_cast<double>(tenth) / 10.0);
        }
    }

    static void expectNoDeviceError(Immersa& facade) {
        _pair errors{};
        facade.getDeviceErrorMessages(errors);
        EXPECT_EQ(errors.messageCount, 0) << (errors.messageCount > 0 ? errors.messages[0] : "");
    }

    OladNamespace olad;  // outlives every facade: the zeros of the stop reach it
    InstallationFolder folder;
    ScopedEnvironment installation{"IMMERSA", folder.path()};
    ScopedEnvironment noPatchVariable = ScopedEnvironment::unset("IMMERSA_DMX_PATCH");
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};
};

// The storm scene on the example room. Dim blue (#1B2A49 at 30 %) everywhere from 0; the wind
// reaches 70 % at 11.5; at 12.0 a white flash (#F4F7FF, 100 %) on the left for 0.3 s and the
// seats shake at 80 % for 1.2 s. An RGBW par puts the common part of the colour on white.
std::vector<int> stormAt12_1() {
    return {255,         0xf4 - 0xf4, 0xf7 - 0xf4,
            0xff - 0xf4, 0xf4,        0,  // par-left: the flash
            byte(0.3),   0,           0x2a - 0x1b,
            0x49 - 0x1b, 0x1b,        0,   // par-right: dim blue
            byte(0.7),   byte(0.8),   0};  // fan, shaker, fog
}

std::vector<int> stormAt13_0() {
    return {byte(0.3), 0, 0x2a - 0x1b, 0x49 - 0x1b, 0x1b, 0,  // the flash is over
            byte(0.3), 0, 0x2a - 0x1b, 0x49 - 0x1b, 0x1b, 0, byte(0.7), byte(0.8), 0};
}

TEST_P(OladTest, StormScenePlaysTwiceInARowAndStoppingLeavesZeros) {
    const std::vector<int> zeros(kPatchedChannels, 0);
    for (int run = 1; run <= 2; ++run) {
        auto facade = makeFacade(false);
        ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
        playThrough(*facade, 0.0, 12.1);
        EXPECT_EQ(olad.waitFor(stormAt12_1()), stormAt12_1()) << "run " << run << " at 12.1 s";
        playThrough(*facade, 12.2, 13.0);
        EXPECT_EQ(olad.waitFor(stormAt13_0()), stormAt13_0()) << "run " << run << " at 13.0 s";
        expectNoDeviceError(*facade);
        facade.reset();
        EXPECT_EQ(olad.waitFor(zeros), zeros) << "run " << run << " stopped";
    }
}

TEST_P(OladTest, AutomaticColourReachesTheParsAndSwitchingOffLeavesZeros) {
    auto facade = makeFacade(true);
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/sunset-autocolor.xml").c_str()), 0);
    ASSERT_TRUE(facade->isAutoColor());
    facade->playEffectAtTimeAbs(0.0);
    std::vector<unsigned char> frame;
    for (int pixel = 0; pixel < 64 * 48; ++pixel) {
        frame.insert(frame.end(), {30, 60, 90, 255});
    }
    ASSERT_EQ(facade->lightFromPicture(frame.data(), 512), 1);
    // Full dimmer, and the colour with its common part (30) on white.
    const std::vector<int> pars = {255, 0, 30, 60, 30, 0, 255, 0, 30, 60, 30, 0, 0, 0, 0};
    EXPECT_EQ(olad.waitFor(pars), pars);

    facade->activateAllDevices(false);
    const std::vector<int> zeros(kPatchedChannels, 0);
    EXPECT_EQ(olad.waitFor(zeros), zeros);
    expectNoDeviceError(*facade);
}

// The example room on two universes, both synchronised to universe 1: the pars stay on universe
// 1, the fan, the shaker and the fog move to universe 2 (same addresses). olad 0.10.9 does not
// synchronise: it applies every data packet when it arrives, has no handler for E1.31's
// synchronisation packet (its log, at level 4: "someone forgot to add a handler, vector id 8")
// and answers ArtSync with "ArtSync input not currently supported". So it shows each universe's
// levels as the frames carry them, and what this checks is that the synchronisation address and
// the packets after the data cost a receiver without synchronisation nothing. The order of data
// and synchronisation is checked on the wire (DriverOutputTest).
class OladSyncTest : public OladTest {
  protected:
    void SetUp() override {
        OladTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::vector<std::pair<std::string, std::string>> edits = GetParam().edits;
        const std::string cid = R"("cid": "5d3a1f6e-8c2b-4e7a-9f10-2b6c4d8e0a13")";
        edits.push_back({cid + "}", cid + R"(, "sync-universe": 1},
    {"name": "room-2", "protocol": ")" + std::string(GetParam().protocol) +
                                        R"(", "destination": ")" + GetParam().destination +
                                        R"(", "universe": 2, "sync-universe": 1})"});
        for (const char* address : {"13", "14", "15"}) {
            edits.push_back({std::string(R"("output": "room", "address": )") + address,
                             std::string(R"("output": "room-2", "address": )") + address});
        }
        std::ofstream(folder.path() + "/room.json") << examplePatch(edits);
    }

    // The storm's channels split onto the two universes.
    static std::vector<int> firstUniverse(std::vector<int> channels) {
        std::fill(channels.begin() + 12, channels.end(), 0);
        return channels;
    }
    static std::vector<int> secondUniverse(std::vector<int> channels) {
        std::fill(channels.begin(), channels.begin() + 12, 0);
        return channels;
    }
};

TEST_P(OladSyncTest, BothUniversesShowTheStormAndStoppingLeavesBothAtZero) {
    auto facade = makeFacade(false);
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    playThrough(*facade, 0.0, 12.1);
    for (int universe : {1, 2}) {
        const std::vector<int> expected =
            universe == 1 ? firstUniverse(stormAt12_1()) : secondUniverse(stormAt12_1());
        EXPECT_EQ(olad.waitFor(expected, 4000, universe), expected) << "universe " << universe;
    }
    playThrough(*facade, 12.2, 13.0);
    for (int universe : {1, 2}) {
        const std::vector<int> expected =
            universe == 1 ? firstUniverse(stormAt13_0()) : secondUniverse(stormAt13_0());
        EXPECT_EQ(olad.waitFor(expected, 4000, universe), expected) << "universe " << universe;
    }
    expectNoDeviceError(*facade);
    facade.reset();
    const std::vector<int> zeros(kPatchedChannels, 0);
    for (int universe : {1, 2}) {
        EXPECT_EQ(olad.waitFor(zeros, 4000, universe), zeros) << "universe " << universe;
    }
}

// olad does not wait for synchronisation: an E1.31 data packet naming synchronisation universe 1
// shows at once, though no synchronisation packet ever follows. (An ArtDmx packet names none.)
class OladE131SyncTest : public OladSyncTest {};

TEST_P(OladE131SyncTest, OladShowsSynchronisedDataWithoutWaitingForItsSynchronisation) {
    const std::string path = folder.path() + "/room.json";
    room::Patch patch;
    std::string error;
    ASSERT_TRUE(room::readPatchFile(path, patch, error)) << error;
    const room::Output& output = patch.outputs.at(1);
    ASSERT_TRUE(output.synchronised);
    room::Ipv4Address address;
    ASSERT_TRUE(room::numericIpv4(output.host, address)) << output.host;
    const auto sender = room::openUdpSender(error);
    ASSERT_NE(sender, nullptr) << error;
    room::Universe slots{};
    slots[12] = 42;
    room::E131Packet packet;
    room::buildE131Packet(output, 0, 0, slots, packet);
    ASSERT_TRUE(sender->send(address, output.port, packet.data(), packet.size(), error)) << error;
    std::vector<int> expected(kPatchedChannels, 0);
    expected[12] = 42;
    EXPECT_EQ(olad.waitFor(expected, 2000, 2), expected);
}

// olad forgets a source that ended its stream, but remembers the last sequence number of one that
// went silent without ending it (a player that was killed), and then drops the packets of a new
// run with the same CID until its numbers pass that one. Such a run ended at sequence 5 here; at
// one frame a second, a new run whose first frames olad threw away would show nothing for
// seconds, so its first frame must be taken.
class OladE131Test : public OladTest {};

TEST_P(OladE131Test, ARunAfterOneThatWasKilledIsTakenFromItsFirstFrame) {
    const std::string path = folder.path() + "/room.json";
    std::ofstream(path) << examplePatch({{R"("refresh-hz": 44)", R"("refresh-hz": 1)"}});
    room::Patch patch;
    std::string error;
    ASSERT_TRUE(room::readPatchFile(path, patch, error)) << error;
    const room::Output& output = patch.outputs.at(0);
    room::Ipv4Address address;
    ASSERT_TRUE(room::numericIpv4(
        output.multicast ? room::e131MulticastAddress(output.universe) : output.host, address));
    const auto sender = room::openUdpSender(error);
    ASSERT_NE(sender, nullptr) << error;
    room::E131Packet lastOfKilledRun;
    room::Universe slots{};
    slots[0] = 9;
    room::buildE131Packet(output, 5, 0, slots, lastOfKilledRun);
    ASSERT_TRUE(
        sender->send(address, output.port, lastOfKilledRun.data(), lastOfKilledRun.size(), error))
        << error;
    std::vector<int> killedRun(kPatchedChannels, 0);
    killedRun[0] = 9;
    ASSERT_EQ(olad.waitFor(killedRun), killedRun);

    EffectList effects;
    effects.add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"intensity-value", "40"}});
    room::RoomDriver driver(path);
    driver.setEffects(effects.pointers());
    driver.playEffectAtTime(1.0);
    driver.activateAllDevices(true);  // the first frame carries the state at once
    std::vector<int> fanOnly(kPatchedChannels, 0);
    fanOnly[12] = byte(0.4);
    EXPECT_EQ(olad.waitFor(fanOnly, 800), fanOnly);
}

// No olad needed: a broken patch named by the variable wins over the good one beside the list,
// and the host hears of it once while playing on.
TEST(RoomPluginTest, APatchMistakeReachesTheHostOnceAndPlayingGoesOn) {
    InstallationFolder folder;
    folder.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
    folder.writePluginList("room.so;1;");
    std::ofstream(folder.path() + "/room.json") << examplePatch({});
    const std::string broken = folder.path() + "/broken.json";
    std::ofstream(broken) << examplePatch({{R"("address": 13)", R"("address": 513)"}});
    ScopedEnvironment installation{"IMMERSA", folder.path()};
    ScopedEnvironment patchVariable{"IMMERSA_ROOM", broken};
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};

    StderrCapture messages;
    StdoutCapture quiet;
    Immersa facade(false, false, false, 64, 48);
    ASSERT_EQ(facade.loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    EXPECT_FALSE(facade.playEffectAtTimeAbs(1.5));
    _pair errors{};
    facade.getDeviceErrorMessages(errors);
    ASSERT_EQ(errors.messageCount, 1);
    const std::string expected = broken +
                                 ": fixture \"front-fan\": field \"address\": 513 is outside "
                                 "1..512; the room sends nothing";
    EXPECT_EQ(errors.messages[0], expected);
    facade.getDeviceErrorMessages(errors);
    EXPECT_EQ(errors.messageCount, 0);
    EXPECT_EQ(messages.text(), "room: the patch is " + broken + "\nroom: " + expected + "\n");
}

// No olad needed: a room set up before the driver was renamed (its list names dmx.so, its patch
// is dmx-patch.json) plays on after an upgrade, and is told once what to rename.
TEST(RoomPluginTest, ARoomSetUpUnderTheFormerNamesPlaysOn) {
    InstallationFolder folder;
    folder.addPlugin(IMMERSA_FORMER_PLUGIN_PATH);
    folder.writePluginList("dmx.so;1;");
    std::ofstream(folder.path() + "/dmx-patch.json") << examplePatch({});
    ScopedEnvironment installation{"IMMERSA", folder.path()};
    ScopedEnvironment noRoom = ScopedEnvironment::unset("IMMERSA_ROOM");
    ScopedEnvironment noPatch = ScopedEnvironment::unset("IMMERSA_DMX_PATCH");
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};

    StderrCapture messages;
    StdoutCapture quiet;
    {
        Immersa facade(false, false, false, 64, 48);
        ASSERT_EQ(facade.loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
        _pair errors{};
        facade.getDeviceErrorMessages(errors);
        EXPECT_EQ(errors.messageCount, 0);
    }
    const std::string module = folder.path() + "/plugins/dmx.so";
    EXPECT_EQ(
        messages.text().substr(0, messages.text().find('\n', messages.text().find('\n') + 1) + 1),
        "room: " + module +
            " is the room driver under its former name; name room.so in plugins.csv "
            "instead\nroom: the patch is " +
            folder.path() + "/dmx-patch.json\n");
}

const Variant kE131Unicast{"E131Unicast", "e131", "127.0.0.1", {}};
const Variant kE131Multicast{"E131Multicast",
                             "e131",
                             "multicast",
                             {{R"("destination": "127.0.0.1")", R"("destination": "multicast")"}}};
const Variant kArtNet{"ArtNet",
                      "artnet",
                      "127.0.0.2",
                      {{R"("protocol": "e131")", R"("protocol": "artnet")"},
                       {R"("destination": "127.0.0.1")", R"("destination": "127.0.0.2")"}}};
std::string variantName(const ::testing::TestParamInfo<Variant>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Protocols, OladTest,
                         ::testing::Values(kE131Unicast, kE131Multicast, kArtNet), variantName);
INSTANTIATE_TEST_SUITE_P(Protocols, OladSyncTest,
                         ::testing::Values(kE131Unicast, kE131Multicast, kArtNet), variantName);
INSTANTIATE_TEST_SUITE_P(Protocols, OladE131SyncTest,
                         ::testing::Values(kE131Unicast, kE131Multicast), variantName);
INSTANTIATE_TEST_SUITE_P(Protocols, OladE131Test, ::testing::Values(kE131Unicast, kE131Multicast),
                         variantName);

}  // namespace
}  // namespace immersa::test

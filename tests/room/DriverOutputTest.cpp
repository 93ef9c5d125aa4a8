// The driver as the library drives it, sending to a real UDP socket on 127.0.0.1: every frame
// goes out, a run starts with its first frame twice (20 sequence numbers apart), and stopping or
// destruction sends zeros and then E1.31's stream-terminated packets before the thread ends.
#include "RoomDriver.h"
#include "RoomFixtures.h"
#include "UdpReceiver.h"
#include "artnet/ArtNetPackets.h"
#include "e131/E131Output.h"
#include "e131/E131Packets.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace room {
namespace {

using immersa::test::EffectList;
using immersa::test::UdpReceiver;

const std::string kNs = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS";

std::string patchText(const std::string& protocol, std::uint16_t port) {
    return R"({"outputs": [{"name": "room", "protocol": ")" + protocol +
           R"(", "destination": "127.0.0.1", "port": )" + std::to_string(port) +
           R"(, "universe": 3, "refresh-hz": 40}],
  "profiles": [{"name": "par", "channels": ["dimmer", "red", "green", "blue"]},
               {"name": "fan", "channels": ["level"]}],
  "fixtures": [
    {"name": "par-left", "kind": "light", "location": "left:*:*",
     "colour-location": "centerleft:*:front", "output": "room", "address": 1, "profile": "par"},
    {"name": "par-right", "kind": "light", "location": "right:*:*", "output": "room",
     "address": 5, "profile": "par"},
    {"name": "fan", "kind": "wind", "location": "center:*:front", "output": "room",
     "address": 9, "profile": "fan"}]})";
}

struct E131Seen {
    std::uint8_t sequence;
    std::uint8_t options;
    Universe slots;
};

E131Seen readE131(const std::vector<std::uint8_t>& datagram) {
    EXPECT_EQ(datagram.size(), kE131PacketSize);
    E131Seen seen{};
    if (datagram.size() == kE131PacketSize) {
        seen.sequence = datagram[111];
        seen.options = datagram[112];
        std::copy(datagram.begin() + 126, datagram.end(), seen.slots.begin());
    }
    return seen;
}

class DriverOutputTest : public ::testing::Test {
  protected:
    std::unique_ptr<RoomDriver> makeDriver(const std::string& protocol = "e131") {
        return std::make_unique<RoomDriver>(
            dir.write("dmx-patch.json", patchText(protocol, receiver.port())));
    }
    // Packets until one is stream-terminated; the ones before it are returned in order.
    std::vector<E131Seen> untilTerminated() {
        std::vector<E131Seen> seen;
        for (std::vector<std::uint8_t> datagram; !(datagram = receiver.receive()).empty();) {
            seen.push_back(readE131(datagram));
            if (seen.back().options & kE131StreamTerminated) {
                break;
            }
        }
        return seen;
    }

    immersa::test::TempDirectory dir;
    UdpReceiver receiver;
    EffectList effects;
};

TEST_F(DriverOutputTest, PlaysTheTimelineAndStartsEachRunWithItsFirstFrameTwice) {
    auto driver = makeDriver();
    effects
        .add(EffectKind::Light, 1.0,
             {{"activate", "true"},
              {"color", "#FF8000"},
              {"intensity-value", "40"},
              {"location", kNs + ":left:top:front"}})
        .add(EffectKind::Wind, 0.5,
             {{"activate", "true"}, {"intensity-value", "60"}, {"location", kNs + ":*"}});
    driver->setEffects(effects.pointers());
    EXPECT_TRUE(driver->playEffectAtTime(1.0));
    EXPECT_FALSE(driver->playEffectAtTime(1.1));

    for (int run = 0; run < 2; ++run) {
        driver->activateAllDevices(true);
        ASSERT_TRUE(driver->sending());
        const E131Seen first = readE131(receiver.receive());
        const E131Seen second = readE131(receiver.receive());
        const E131Seen third = readE131(receiver.receive());
        EXPECT_EQ(static_cast<std::uint8_t>(second.sequence - first.sequence), 20) << "run " << run;
        EXPECT_EQ(static_cast<std::uint8_t>(third.sequence - second.sequence), 1) << "run " << run;
        EXPECT_EQ(first.slots, second.slots);
        const std::vector<std::uint8_t> expected = {102, 255, 128, 0, 0, 0, 0, 0, 153};
        EXPECT_EQ(std::vector<std::uint8_t>(third.slots.begin(), third.slots.begin() + 9),
                  expected);

        driver->activateAllDevices(false);
        EXPECT_FALSE(driver->sending());
        const std::vector<E131Seen> tail = untilTerminated();
        ASSERT_GE(tail.size(), static_cast<std::size_t>(DmxOutput::kZeroFrames + 1));
        for (std::size_t i = tail.size() - 1 - DmxOutput::kZeroFrames; i < tail.size(); ++i) {
            EXPECT_EQ(tail[i].slots, Universe{}) << "packet " << i << " of the stop";
        }
        for (int i = 1; i < E131Output::kTerminatedPackets; ++i) {
            const E131Seen terminated = readE131(receiver.receive());
            EXPECT_EQ(terminated.options, kE131StreamTerminated);
        }
        EXPECT_TRUE(receiver.receive(200).empty()) << "nothing after the stream ended";
    }
}

TEST_F(DriverOutputTest, DestructionEndsTheStreamWithZeros) {
    auto driver = makeDriver();
    effects.add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"location", kNs + ":*"}});
    driver->setEffects(effects.pointers());
    driver->playEffectAtTime(0.0);
    driver->activateAllDevices(true);
    EXPECT_EQ(readE131(receiver.receive()).slots[8], 255);
    driver.reset();
    const std::vector<E131Seen> tail = untilTerminated();
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back().options, kE131StreamTerminated);
    EXPECT_EQ(tail[tail.size() - 2].slots, Universe{});
}

TEST_F(DriverOutputTest, ArtNetSendsArtDmxToTheUniverse) {
    auto driver = makeDriver("artnet");
    driver->activateAllDevices(true);
    const std::vector<std::uint8_t> datagram = receiver.receive();
    ASSERT_EQ(datagram.size(), kArtDmxPacketSize);
    EXPECT_EQ(std::string(datagram.begin(), datagram.begin() + 7), "Art-Net");
    EXPECT_EQ(datagram[14], 3);  // the universe
}

// What a datagram is, in a word: "D3" an E1.31 data packet of universe 3 ("D3s3" when it is
// synchronised to universe 3), "S3#7" the synchronisation packet of universe 3 with sequence 7,
// "A1" ArtDmx of universe 1, "Y" ArtSync.
std::string label(const std::vector<std::uint8_t>& datagram) {
    const auto number = [&datagram](std::size_t at) {
        return std::to_string(datagram[at] << 8 | datagram[at + 1]);
    };
    if (datagram.size() == kE131PacketSize) {
        const std::string sync = number(109);
        return "D" + number(113) + (sync == "0" ? "" : "s" + sync);
    }
    if (datagram.size() == kE131SyncPacketSize) {
        return "S" + number(45) + "#" + std::to_string(datagram[44]);
    }
    if (datagram.size() == kArtDmxPacketSize && datagram[9] == 0x50) {
        return "A" + std::to_string(datagram[14]);
    }
    if (datagram.size() == kArtSyncPacketSize && datagram[9] == 0x52) {
        return "Y";
    }
    return "?" + std::to_string(datagram.size());
}

std::string labels(UdpReceiver& receiver, std::size_t count) {
    std::string seen;
    for (std::size_t i = 0; i < count; ++i) {
        seen += (i == 0 ? "" : " ") + label(receiver.receive());
    }
    return seen;
}

// outputs: (protocol, universe, sync universe or -1 for none, port) of each output, all to
// 127.0.0.1; the room's one fixture is a par on the first.
std::string syncPatch(
    const std::vector<std::tuple<std::string, int, int, std::uint16_t>>& outputs) {
    std::string list;
    for (const auto& [protocol, universe, sync, port] : outputs) {
        list += std::string(list.empty() ? "" : ",") + R"({"name": "u)" + std::to_string(universe) +
                R"(", "protocol": ")" + protocol +
                R"(", "destination": "127.0.0.1", "universe": )" + std::to_string(universe) +
                R"(, "port": )" + std::to_string(port) +
                (sync < 0 ? "" : R"(, "sync-universe": )" + std::to_string(sync)) + "}";
    }
    return R"({"outputs": [)" + list +
           R"(], "profiles": [{"name": "par", "channels": ["dimmer"]}], "fixtures": [)" +
           R"({"name": "par", "kind": "light", "output": "u)" +
           std::to_string(std::get<1>(outputs.front())) + R"(", "address": 1, "profile": "par"}]})";
}

// Every frame: the data of every universe, then one synchronisation packet per synchronisation
// universe (its own sequence), so that receivers switch the synchronised universes at once; an
// output without a synchronisation universe is sent as before, unsynchronised.
TEST_F(DriverOutputTest, EachFrameSendsTheDataOfAllUniversesAndThenTheirSynchronisation) {
    struct Case {
        const char* name;
        std::vector<std::tuple<std::string, int, int, std::uint16_t>> outputs;
        std::size_t count;
        std::string expected;
    };
    const std::uint16_t port = receiver.port();
    const Case cases[] = {
        {"E1.31, universes 3 and 4 synchronised to 3, 5 on its own",
         {{"e131", 3, 3, port}, {"e131", 4, 3, port}, {"e131", 5, -1, port}},
         13,
         // one synchronisation from each source, universe 3's and universe 4's
         "D3s3 D3s3 D4s3 D4s3 D5 D5 S3#0 S3#0 D3s3 D4s3 D5 S3#1 S3#1"},
        {"E1.31, two synchronisation universes",
         {{"e131", 3, 3, port}, {"e131", 4, 4, port}},
         10,
         "D3s3 D3s3 D4s4 D4s4 S3#0 S4#0 D3s3 D4s4 S3#1 S4#1"},
        {"Art-Net, universes 0 and 1 on one node: one ArtSync after both",
         {{"artnet", 0, 0, port}, {"artnet", 1, 0, port}},
         9,
         "A0 A1 Y A0 A1 Y A0 A1 Y"},
        {"Art-Net without a synchronisation universe: no ArtSync",
         {{"artnet", 0, -1, port}, {"artnet", 1, -1, port}},
         4,
         "A0 A1 A0 A1"},
    };
    for (const Case& c : cases) {
        RoomDriver driver(dir.write("room.json", syncPatch(c.outputs)));
        ASSERT_TRUE(driver.hasPatch()) << c.name << ": " << driver.getErrorMessage();
        driver.activateAllDevices(true);
        EXPECT_EQ(labels(receiver, c.count), c.expected) << c.name;
        driver.activateAllDevices(false);
        while (!receiver.receive(200).empty()) {
        }
    }
}

// A receiver that holds synchronised data until the synchronisation packet comes must get that
// packet wherever it is: with unicast, every destination of a synchronised universe.
TEST_F(DriverOutputTest, EveryReceiverOfASynchronisedUniverseGetsItsSynchronisation) {
    struct Case {
        const char* name;
        std::string protocol;
        int first;
        std::string expected;  // at the second receiver
    };
    const Case cases[] = {
        {"E1.31", "e131", 3, "D4s3 D4s3 S3#0 D4s3 S3#1 D4s3 S3#2"},
        {"Art-Net", "artnet", 3, "A4 Y A4 Y A4 Y"},
    };
    for (const Case& c : cases) {
        UdpReceiver other;
        RoomDriver driver(
            dir.write("room.json", syncPatch({{c.protocol, c.first, c.first, receiver.port()},
                                              {c.protocol, c.first + 1, c.first, other.port()}})));
        ASSERT_TRUE(driver.hasPatch()) << c.name << ": " << driver.getErrorMessage();
        driver.activateAllDevices(true);
        std::string seen;
        std::set<std::vector<std::uint8_t>> sources;  // E1.31 CIDs
        for (int i = 0; i < 7 - (c.protocol == "artnet" ? 1 : 0); ++i) {
            const std::vector<std::uint8_t> datagram = other.receive();
            seen += (i == 0 ? "" : " ") + label(datagram);
            if (datagram.size() >= 38 && datagram[4] == 'A' && datagram[5] == 'S') {
                sources.insert({datagram.begin() + 22, datagram.begin() + 38});
            }
        }
        EXPECT_EQ(seen, c.expected) << c.name;
        // A receiver acts on synchronisation only from the source of the data it holds.
        EXPECT_LE(sources.size(), 1u) << c.name << ": the synchronisation comes from another CID";
        driver.activateAllDevices(false);
        while (!receiver.receive(200).empty()) {
        }
    }
}

// Each universe has its own source (CID), and a receiver releases held data only on a
// synchronisation from the data's own source: two universes on one node need one each.
TEST_F(DriverOutputTest, EverySourceOfSynchronisedDataSendsItsOwnSynchronisation) {
    RoomDriver driver(dir.write("room.json", syncPatch({{"e131", 3, 3, receiver.port()},
                                                        {"e131", 4, 3, receiver.port()}})));
    ASSERT_TRUE(driver.hasPatch()) << driver.getErrorMessage();
    driver.activateAllDevices(true);
    std::set<std::vector<std::uint8_t>> dataSources;
    std::set<std::vector<std::uint8_t>> syncSources;
    for (int i = 0; i < 20; ++i) {
        const std::vector<std::uint8_t> datagram = receiver.receive();
        ASSERT_GE(datagram.size(), 38u);
        const std::vector<std::uint8_t> cid(datagram.begin() + 22, datagram.begin() + 38);
        (datagram.size() == kE131SyncPacketSize ? syncSources : dataSources).insert(cid);
    }
    driver.activateAllDevices(false);
    EXPECT_EQ(dataSources.size(), 2u);
    EXPECT_EQ(syncSources, dataSources);
}

TEST_F(DriverOutputTest, AutomaticColourReachesTheLightsOfItsRegionAtFrameDone) {
    auto driver = makeDriver();
    effects.add(EffectKind::Light, 0.0, {{"activate", "true"}, {"intensity-value", "50"}});
    driver->setEffects(effects.pointers());
    driver->playEffectAtTime(0.0);
    const double now = FrameLoop::now();
    const auto slots = [&](std::size_t first, std::size_t count) {
        const Universe universe = driver->universesAt(now).at(0);
        return std::vector<std::uint8_t>(universe.begin() + first,
                                         universe.begin() + first + count);
    };
    const std::vector<std::uint8_t> halfWhite = {128, 255, 255, 255};

    driver->setColor(kNs + ":centerleft:*:front", 10, 20, 30);  // automatic colour is off
    driver->colorFrameDone();
    EXPECT_EQ(slots(0, 4), halfWhite);

    driver->setAutoColorMode(true);
    driver->setColor(kNs + ":centerleft:*:front", 10, 20, 300);
    EXPECT_EQ(slots(0, 4), halfWhite) << "a frame's colours take effect together";
    driver->colorFrameDone();
    EXPECT_EQ(slots(0, 4), (std::vector<std::uint8_t>{255, 10, 20, 255}));
    EXPECT_EQ(slots(4, 4), halfWhite) << "the right par is in no region of its own";

    driver->setAutoColorMode(false);
    EXPECT_EQ(slots(0, 4), halfWhite);
}

TEST_F(DriverOutputTest, DeviceTypesAndSwitchingOneKindOff) {
    auto driver = makeDriver();
    std::vector<std::int32_t> types = {7};
    std::vector<std::int32_t>* list = &types;
    driver->getDeviceTypes(list);
    EXPECT_EQ(types, (std::vector<std::int32_t>{7, 1004, 100}));

    effects.add(EffectKind::Wind, 0.0, {{"activate", "true"}})
        .add(EffectKind::Light, 0.0, {{"activate", "true"}});
    driver->setEffects(effects.pointers());
    driver->playEffectAtTime(0.0);
    driver->activateDevice(1004, false);
    const double now = FrameLoop::now();
    EXPECT_EQ(driver->universesAt(now).at(0)[8], 0);
    EXPECT_EQ(driver->universesAt(now).at(0)[0], 255);
    driver->activateDevice(1004, true);
    EXPECT_EQ(driver->universesAt(now).at(0)[8], 255);
}

TEST_F(DriverOutputTest, ARoomWithoutOutputsStartsAndStopsQuietly) {
    RoomDriver driver(
        dir.write("empty.json", R"({"outputs": [], "profiles": [], "fixtures": []})"));
    ASSERT_TRUE(driver.hasPatch());
    driver.activateAllDevices(true);
    EXPECT_FALSE(driver.playEffectAtTime(1.0));
    driver.activateAllDevices(false);
    EXPECT_FALSE(driver.sending());
    EXPECT_FALSE(driver.hasError());
}

TEST_F(DriverOutputTest, APatchWithAMistakeIsReportedOnceAndNothingIsSent) {
    const std::string path = dir.write("dmx-patch.json", R"({"outputs": []})");
    RoomDriver driver(path);
    EXPECT_FALSE(driver.hasPatch());
    ASSERT_TRUE(driver.hasError());
    EXPECT_EQ(driver.getErrorMessage(),
              path + ": the list \"profiles\" is missing; the room sends nothing");
    driver.clearError();
    EXPECT_FALSE(driver.hasError());

    std::vector<std::int32_t> types;
    std::vector<std::int32_t>* list = &types;
    driver.getDeviceTypes(list);
    EXPECT_TRUE(types.empty());
    driver.activateAllDevices(true);
    driver.setEffects(effects.pointers());
    EXPECT_FALSE(driver.playEffectAtTime(1.0));
    EXPECT_FALSE(driver.sending());
    EXPECT_TRUE(receiver.receive(200).empty());
}

}  // namespace
}  // namespace room

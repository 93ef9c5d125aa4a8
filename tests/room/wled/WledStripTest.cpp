// The WLED output through the driver to a loopback receiver that rebuilds the strip's pixels
// from the datagrams, over DDP and WLED realtime: the pixels at chosen media times are the
// engine's frame, an ambient strip shows the picture's regions in order, and the end is dark.
#include "PatchReader.h"
#include "RoomDriver.h"
#include "RoomFixtures.h"
#include "UdpReceiver.h"
#include "wled/WledOutput.h"
#include "wled/WledPackets.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <immersa/ClassificationSchemes.h>

#include <chrono>

namespace immersa::test {
namespace {

using Pixels = std::vector<std::uint8_t>;

constexpr int kPixels = 600;  // two packets in either protocol

// Reads datagrams until one whole frame of the strip is rebuilt: DDP's until the one with the
// push flag, realtime's until one that reaches the strip's end. Empty when none came in time.
Pixels receiveFrame(UdpReceiver& receiver, int pixels) {
    Pixels strip(3 * static_cast<std::size_t>(pixels), 0);
    for (auto datagram = receiver.receive(1000); !datagram.empty();
         datagram = receiver.receive(1000)) {
        std::size_t offset = 0;
        std::size_t header = 0;
        bool last = false;
        if ((datagram[0] & 0xc0) == room::kDdpVersion1) {
            header = room::kDdpHeaderBytes;
            offset = (std::size_t{datagram[4]} << 24) | (std::size_t{datagram[5]} << 16) |
                     (std::size_t{datagram[6]} << 8) | datagram[7];
            const std::size_t length = (std::size_t{datagram[8]} << 8) | datagram[9];
            EXPECT_EQ(length, datagram.size() - header);
            last = (datagram[0] & room::kDdpPush) != 0;
        } else if (datagram[0] == room::kWledDrgb) {
            header = 2;
            last = true;
        } else if (datagram[0] == room::kWledDnrgb) {
            header = 4;
            offset = 3 * ((std::size_t{datagram[2]} << 8) | datagram[3]);
            last = offset + datagram.size() - header == strip.size();
        } else {
            ADD_FAILURE() << "not a DDP or WLED realtime datagram: " << int{datagram[0]};
            return {};
        }
        if (offset + datagram.size() - header > strip.size()) {
            ADD_FAILURE() << "pixels past the strip's end";
            return {};
        }
        std::copy(datagram.begin() + static_cast<long>(header), datagram.end(),
                  strip.begin() + static_cast<long>(offset));
        if (last) {
            return strip;
        }
    }
    return {};
}

// Frames until one equals expected, for at most timeoutMs; the last one seen.
Pixels waitForStrip(UdpReceiver& receiver, const Pixels& expected, int pixels,
                    int timeoutMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Pixels last;
    do {
        last = receiveFrame(receiver, pixels);
    } while (last != expected && !last.empty() && std::chrono::steady_clock::now() < deadline);
    return last;
}

Pixels filled(const std::vector<std::pair<int, room::Rgb>>& runs) {
    Pixels strip;
    for (const auto& [count, colour] : runs) {
        for (int i = 0; i < count; ++i) {
            strip.insert(strip.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return strip;
}

std::string stripPatch(const std::string& mode, int port, int pixels, const std::string& fixtures) {
    return R"({"outputs": [{"name": "tv", "protocol": "wled", "destination": "127.0.0.1",
                            "mode": ")" +
           mode + R"(", "port": )" + std::to_string(port) + R"(, "pixels": )" +
           std::to_string(pixels) + R"(}],
              "profiles": [{"name": "led", "channels": ["red", "green", "blue"]}],
              "fixtures": [)" +
           fixtures + "]}";
}

class WledStripTest : public ::testing::TestWithParam<const char*> {
  protected:
    UdpReceiver receiver;
    TempDirectory dir;
};

TEST_P(WledStripTest, ThePixelsAtChosenMediaTimesAreTheEnginesFrameAndTheEndIsDark) {
    const std::string path = dir.write(
        "room.json",
        stripPatch(GetParam(), receiver.port(), kPixels,
                   R"({"name": "left", "kind": "light", "location": "left:*:*", "output": "tv",
                       "profile": "led", "pixel-count": 300},
                      {"name": "right", "kind": "light", "location": "right:*:*", "output": "tv",
                       "profile": "led", "first-pixel": 300})"));
    EffectList effects;
    effects.add(EffectKind::Light, 0.0,
                {{"activate", "true"},
                 {"intensity-value", "100"},
                 {"color", "#FF0000"},
                 {"location", "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:*"}});
    effects.add(EffectKind::Light, 0.0,
                {{"activate", "true"},
                 {"intensity-value", "50"},
                 {"color", "#0000FF"},
                 {"location", "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:right:*:*"}});
    effects.add(
        EffectKind::Light, 2.0,
        {{"activate", "false"}, {"location", "urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:*"}});
    room::RoomDriver driver(path);
    driver.setEffects(effects.pointers());
    driver.playEffectAtTime(1.0);
    driver.activateAllDevices(true);

    const Pixels atOne = filled({{300, {255, 0, 0}}, {300, {0, 0, 128}}});
    EXPECT_EQ(waitForStrip(receiver, atOne, kPixels), atOne);
    room::Patch patch;
    std::string error;
    ASSERT_TRUE(room::readPatchFile(path, patch, error)) << error;
    Pixels engine;
    room::renderStrip(patch, driver.frameAt(room::FrameLoop::now()), {0, 1}, kPixels, engine);
    EXPECT_EQ(engine, atOne);

    driver.playEffectAtTime(2.5);
    const Pixels atTwoAndAHalf = filled({{300, {0, 0, 0}}, {300, {0, 0, 128}}});
    EXPECT_EQ(waitForStrip(receiver, atTwoAndAHalf, kPixels), atTwoAndAHalf);

    driver.activateAllDevices(false);
    const Pixels dark(3 * kPixels, 0);
    EXPECT_EQ(waitForStrip(receiver, dark, kPixels), dark);
    // The rest of the end's dark frames, and then nothing.
    int frames = 1;
    for (Pixels frame; !(frame = receiveFrame(receiver, kPixels)).empty(); ++frames) {
        EXPECT_EQ(frame, dark);
    }
    EXPECT_EQ(frames, room::WledOutput::kDarkFrames);
}

INSTANTIATE_TEST_SUITE_P(Protocols, WledStripTest, ::testing::Values("ddp", "realtime"));

TEST(WledAmbientTest, AnAmbientStripShowsThePicturesRegionsUpTheLeftAcrossTheTopAndDown) {
    UdpReceiver receiver;
    TempDirectory dir;
    room::RoomDriver driver(
        dir.write("room.json", stripPatch("ddp", receiver.port(), 70,
                                          R"({"name": "glow", "kind": "light", "output": "tv",
                                    "profile": "led", "ambient": "left-top-right"})")));
    driver.playEffectAtTime(0.0);
    driver.setAutoColorMode(true);
    driver.activateAllDevices(true);
    const std::string regions[] = {
        "centerleft:*:front", "centerleft:*:midway",  "centerleft:*:back",  "center:*:back",
        "centerright:*:back", "centerright:*:midway", "centerright:*:front"};
    std::vector<std::pair<int, room::Rgb>> expected;
    for (int i = 0; i < 7; ++i) {
        const auto shade = static_cast<std::uint8_t>(30 * (i + 1));
        driver.setColor(ClassificationSchemes::locationNamespace + ":" + regions[i], shade, 0,
                        255 - shade);
        expected.push_back({10, {shade, 0, static_cast<std::uint8_t>(255 - shade)}});
    }
    // The region the strip does not follow (the middle of the picture) changes nothing.
    driver.setColor(ClassificationSchemes::locationNamespace + ":center:*:midway", 1, 2, 3);
    driver.colorFrameDone();
    const Pixels strip = filled(expected);
    EXPECT_EQ(waitForStrip(receiver, strip, 70), strip);
}

}  // namespace
}  // namespace immersa::test

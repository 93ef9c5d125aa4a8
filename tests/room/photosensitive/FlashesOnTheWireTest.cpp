// The photosensitive limit end to end: the library and the room plug-in from disk play a
// description (the storm scene, a fast flash effect) or follow a film made by ffmpeg, and what the
// E1.31 output sends to a loopback socket, turned back into the colours the pars show, is judged
// by FlashAuditor.
#include "../UdpReceiver.h"
#include "FlashAuditor.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"
#include "support/ProcessRun.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace immersa::test {
namespace {

const std::string kExamples = IMMERSA_EXAMPLES_DIR;
using Clock = std::chrono::steady_clock;

// The example room's pars: dimmer, red, green, blue, white, strobe from these addresses.
constexpr int kParAddresses[] = {1, 7};
constexpr std::size_t kPars = 2;
constexpr std::size_t kE131PacketSize = 638;
constexpr std::size_t kE131FirstSlot = 126;  // after the DMP layer's start code

// Packets reach the receiver's thread a little after the frame thread timed them, by a varying
// amount (a quarter of a millisecond on an idle machine, more under load): the receiver's times
// are stretched by this share, so that a window the frame clock saw as exactly one second long
// (which the limit allows) is not judged shorter by those milliseconds. A flash the limit let
// through takes far more than this (seven transitions of the film's strobe take 0.6 s).
constexpr double kReceiverClockTolerance = 0.01;

// The colour a par shows: red, green and blue each with the white channel added, under the
// dimmer (as the room wrote it from the colour and level, rounded the same way).
room::Rgb8 shownColour(const std::uint8_t* slots, int address) {
    const std::uint8_t* par = slots + address - 1;
    const auto channel = [&](int colour) {
        const int value = std::min(255, par[colour] + par[4]);
        return static_cast<std::uint8_t>(std::lround(value * par[0] / 255.0));
    };
    return room::Rgb8{channel(1), channel(2), channel(3)};
}

// Every E1.31 data packet sent to its port while it lives, with the time it arrived.
class WireRecording {
  public:
    struct Packet {
        double time;  // seconds since the recording began
        std::vector<std::uint8_t> slots;
    };

    WireRecording() : thread_([this] { receive(); }) {}
    ~WireRecording() { stop(); }
    WireRecording(const WireRecording&) = delete;
    WireRecording& operator=(const WireRecording&) = delete;

    std::uint16_t port() const { return receiver_.port(); }

    // Ends the recording and gives what it holds.
    std::vector<Packet> stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return packets_;
    }

  private:
    void receive() {
        while (!stopping_) {
            const std::vector<std::uint8_t> datagram = receiver_.receive(50);
            if (datagram.size() == kE131PacketSize) {
                const std::chrono::duration<double> since = Clock::now() - begun_;
                packets_.push_back(
                    {since.count(), {datagram.begin() + kE131FirstSlot, datagram.end()}});
            }
        }
    }

    UdpReceiver receiver_;
    const Clock::time_point begun_ = Clock::now();
    std::atomic<bool> stopping_{false};
    std::vector<Packet> packets_;  // the thread's until it has ended
    std::thread thread_;           // last: starts once everything it uses exists
};

struct WireVerdict {
    std::vector<room::HazardWindow> windows;
    std::size_t packets = 0;
    double brightest = 0.0;  // relative luminance, over the pars
    double darkest = 1.0;
};

WireVerdict judge(const std::vector<WireRecording::Packet>& packets) {
    WireVerdict verdict;
    room::FlashAuditor auditor(kPars);
    room::Rgb8 pars[kPars];
    for (const WireRecording::Packet& packet : packets) {
        for (std::size_t i = 0; i < kPars; ++i) {
            pars[i] = shownColour(packet.slots.data(), kParAddresses[i]);
            const double luminance = room::measure(pars[i]).luminance;
            verdict.brightest = std::max(verdict.brightest, luminance);
            verdict.darkest = std::min(verdict.darkest, luminance);
        }
        auditor.add(packet.time * (1.0 + kReceiverClockTolerance), pars, kPars);
    }
    verdict.packets = packets.size();
    verdict.windows = auditor.windows();
    return verdict;
}

std::string described(const std::vector<room::HazardWindow>& windows) {
    std::ostringstream text;
    for (const room::HazardWindow& window : windows) {
        text << " [" << window.start << " s .. " << window.end << " s, kind "
             << static_cast<int>(window.kind) << ", light "
             << (window.light == room::HazardWindow::kRoom ? std::string("room")
                                                           : std::to_string(window.light))
             << "]";
    }
    return text.str();
}

class FlashesOnTheWireTest : public ::testing::Test {
  protected:
    // The example room, its E1.31 output sent to the recording's port; extraField is added at
    // the top of the patch.
    void writePatch(const std::string& extraField = "") {
        std::ifstream file(kExamples + "/room.json");
        std::stringstream text;
        text << file.rdbuf();
        std::string patch = text.str();
        const std::string destination = R"("destination": "127.0.0.1")";
        const std::size_t at = patch.find(destination);
        ASSERT_NE(at, std::string::npos);
        patch.insert(at + destination.size(), ", \"port\": " + std::to_string(wire.port()));
        if (!extraField.empty()) {
            patch.insert(patch.find('{') + 1, extraField + ",");
        }
        std::ofstream(folder.path() + "/room.json") << patch;
    }

    std::unique_ptr<Immersa> makeFacade(bool autoColor, const std::string& description) {
        StdoutCapture quiet;
        auto facade = std::make_unique<Immersa>(false, false, autoColor, kWidth, kHeight);
        EXPECT_EQ(facade->getDeviceContextErrorMessage(), 0);
        EXPECT_EQ(facade->loadSEMFromDisk(description.c_str()), 0);
        return facade;
    }

    // Ticks the host's media time every tenth of a second from first to last, in real time.
    static void playInRealTime(Immersa& facade, double first, double last) {
        const Clock::time_point start = Clock::now();
        for (long tenth = std::lround(first * 10); tenth <= std::lround(last * 10); ++tenth) {
            const double media = static_cast<double>(tenth) / 10.0;
            std::this_thread::sleep_until(start +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(media - first)));
            facade.playEffectAtTimeAbs(media);
        }
    }

    static constexpr unsigned kWidth = 64;
    static constexpr unsigned kHeight = 48;

    WireRecording wire;
    InstallationFolder folder;
    ScopedEnvironment installation{"IMMERSA", folder.path()};
    ScopedEnvironment noPatchVariable = ScopedEnvironment::unset("IMMERSA_ROOM");
    ScopedEnvironment noOldPatchVariable = ScopedEnvironment::unset("IMMERSA_DMX_PATCH");
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};

    void SetUp() override {
        folder.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
        folder.writePluginList("room.so;1;");
    }
};

// The lightning of the storm scene: a white flash on the left at 12.0 s for 0.3 s, a softer one
// on the right at 21.5 s for 0.2 s, over dim blue. Both reach the room, and nothing is hazardous.
TEST_F(FlashesOnTheWireTest, TheStormScenesLightningReachesTheRoomAndIsNotHazardous) {
    writePatch();
    auto facade = makeFacade(false, kExamples + "/storm-scene.xml");
    playInRealTime(*facade, 11.0, 13.0);
    playInRealTime(*facade, 21.0, 22.5);
    facade.reset();

    const WireVerdict verdict = judge(wire.stop());
    ASSERT_GT(verdict.packets, 100u);
    EXPECT_GT(verdict.brightest - verdict.darkest, 0.5) << "the lightning was on the wire";
    EXPECT_TRUE(verdict.windows.empty()) << described(verdict.windows);
}

// A flash effect of 10 Hz for 1 s on the left: the example pars play it on their strobe channel
// (value 11 flashes once a second, 255 twenty times), which the limit holds open, with one line.
TEST_F(FlashesOnTheWireTest, AStrobeFasterThanThreeHertzReachesTheRoomAsASteadyLight) {
    writePatch();
    const std::string description = elsewhere.path() + "/flash.xml";
    std::ofstream(description) << R"(<?xml version="1.0" encoding="UTF-8"?>
<sedl:SEM xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
          xmlns:sedl="urn:mpeg:mpeg-v:2010:01-SEDL-NS"
          xmlns:sev="urn:mpeg:mpeg-v:2010:01-SEV-NS"
          xmlns:si="urn:mpeg:mpeg21:2003:01-DIA-XSI-NS" si:timeScale="1000">
  <sedl:Effect xsi:type="sev:FlashType" si:pts="0" activate="true" frequency="10"
               duration="1000" location="urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:*"/>
</sedl:SEM>)";
    StderrCapture messages;
    auto facade = makeFacade(false, description);
    playInRealTime(*facade, 0.0, 1.2);
    facade.reset();

    const std::vector<WireRecording::Packet> packets = wire.stop();
    const WireVerdict verdict = judge(packets);
    ASSERT_GT(verdict.packets, 30u);
    EXPECT_TRUE(verdict.windows.empty()) << described(verdict.windows);
    const int strobe = kParAddresses[0] + 4;  // the slot of par-left's strobe channel
    const auto lit = std::count_if(packets.begin(), packets.end(), [](const auto& packet) {
        return packet.slots[kParAddresses[0] - 1] == 255;
    });
    EXPECT_GT(lit, 20) << "the flash lit par-left at its level";
    for (const WireRecording::Packet& packet : packets) {
        ASSERT_EQ(packet.slots[strobe], 0) << "the strobe channel open at " << packet.time << " s";
    }
    EXPECT_EQ(messages.text(), "room: the patch is " + folder.path() +
                                   "/room.json\nroom: fixture \"par-left\": a strobe of 10 Hz "
                                   "flashes more than three times a second; the photosensitive "
                                   "limit shows it as a steady light\n");
}

// A film of 64x48 at 30 frames a second: mid grey for 0.5 s, then black and white changing
// every 0.1 s (ten transitions a second) for 3 s, then mid grey again.
std::string makeStrobingFilm(const std::string& folder) {
    const std::string path = folder + "/strobing.mkv";
    const std::string level = "if(between(T,0.5,3.5),255*mod(floor((T-0.5)*10+0.01),2),128)";
    const ProcessResult made = runProcess(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=64x48:r=30:d=4", "-vf",
         "format=gbrp,geq=r='" + level + "':g='" + level + "':b='" + level + "'", "-c:v", "ffv1",
         path});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return path;
}

// The film's frames as ffmpeg decodes them for automatic colour: RGBA at the facade's size.
std::vector<std::string> decodedFrames(const std::string& film, unsigned width, unsigned height) {
    const ProcessResult decoded =
        runProcess({"ffmpeg", "-v", "error", "-i", film, "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                    std::to_string(width) + "x" + std::to_string(height), "-"});
    EXPECT_EQ(decoded.exitStatus, 0) << decoded.err;
    const std::size_t frameSize = std::size_t{width} * height * 4;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + frameSize <= decoded.out.size(); at += frameSize) {
        frames.push_back(decoded.out.substr(at, frameSize));
    }
    return frames;
}

struct FilmCase {
    const char* name;
    const char* patchField;  // added to the example patch
    bool hazardous;          // what the wire carries
};

void PrintTo(const FilmCase& film, std::ostream* out) {
    *out << film.name;
}

class StrobingFilmTest : public FlashesOnTheWireTest,
                         public ::testing::WithParamInterface<FilmCase> {};

// The lights follow the film's picture (automatic colour), frame by frame in real time as a
// player shows it. With the limit (the default) the room stays below the threshold; with it
// switched off the strobe reaches the room, which shows the judge can fail.
TEST_P(StrobingFilmTest, TheStrobeReachesTheRoomOnlyWithTheLimitOff) {
    writePatch(GetParam().patchField);
    const std::vector<std::string> frames =
        decodedFrames(makeStrobingFilm(elsewhere.path()), kWidth, kHeight);
    ASSERT_EQ(frames.size(), 120u);
    StderrCapture messages;
    auto facade = makeFacade(true, kExamples + "/sunset-autocolor.xml");
    ASSERT_TRUE(facade->isAutoColor());

    const Clock::time_point start = Clock::now();
    for (std::size_t n = 0; n < frames.size(); ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / 30));
        if (n % 3 == 0) {
            facade->playEffectAtTimeAbs(static_cast<double>(n / 3) / 10.0);
        }
        std::string frame = frames[n];
        EXPECT_EQ(facade->lightFromPicture(reinterpret_cast<unsigned char*>(frame.data()), 512), 1);
    }
    facade.reset();

    const WireVerdict verdict = judge(wire.stop());
    ASSERT_GT(verdict.packets, 100u);
    EXPECT_GT(verdict.brightest - verdict.darkest, 0.3) << "the picture reached the pars";
    EXPECT_EQ(!verdict.windows.empty(), GetParam().hazardous) << described(verdict.windows);
    const bool saidOff =
        messages.text().find("\"photosensitive-limit\" is \"off\"") != std::string::npos;
    EXPECT_EQ(saidOff, GetParam().hazardous) << messages.text();
}

INSTANTIATE_TEST_SUITE_P(
    Limit, StrobingFilmTest,
    ::testing::Values(FilmCase{"On", "", false},
                      FilmCase{"Off", R"("photosensitive-limit": "off")", true}),
    [](const ::testing::TestParamInfo<FilmCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace immersa::test

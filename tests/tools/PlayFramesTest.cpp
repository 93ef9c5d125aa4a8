// `immersa play --frames`: raw frames fed to automatic colour in step with the media time, run as
// a separate process over the probe driver alpha (a light device), from standard input as ffmpeg
// would pipe them, or from a file.
#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;

const std::string kData = IMMERSA_TEST_DATA_DIR;
const std::string kExamples = IMMERSA_EXAMPLES_DIR;
const std::string kAsksForColour = kExamples + "/sunset-autocolor.xml";

// count frames of width × height copies of pixel.
std::string rawFrames(int count, int width, int height, const std::string& pixel) {
    std::string bytes;
    for (int i = 0; i < count * width * height; ++i) {
        bytes += pixel;
    }
    return bytes;
}

class PlayFrames : public testing::Test {
  protected:
    PlayFrames() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
    }

    ProcessResult play(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {IMMERSA_TOOL_PATH, "play"});
        return runProcess(args, input);
    }

    immersa::test::InstallationFolder folder;
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
};

TEST_F(PlayFrames, EachFrameUpToTheLastTickGoesToTheLightDrivers) {
    // 10 frames a second over 1 s of media: frames 0 to 10; the other 9 are never read. (The
    // default steps leave regions of very small frames without a sampled pixel.)
    const ProcessResult run = play({"--step", "--until", "1", "--frames", "-", "--frame-size",
                                    "320x180", "--fps", "10", kAsksForColour},
                                   rawFrames(20, 320, 180, std::string("\x0a\x14\x1e", 3)));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Played 1.0 s: 11 ticks"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Frames: 11 read, 11 taken, 0 dropped\n"), std::string::npos) << run.out;
    EXPECT_EQ(journal.linesWith("alpha#1 colorFrameDone").size(), 11u);
    const std::vector<std::string> colours = journal.linesWith("alpha#1 setColor");
    ASSERT_EQ(colours.size(), 88u);
    EXPECT_EQ(colours[0],
              "alpha#1 setColor urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:back 10 20 30");
    for (const std::string& colour : colours) {
        EXPECT_EQ(colour.substr(colour.size() - 9), " 10 20 30") << colour;
    }
    // frames and ticks in media order: frame 5 (0.5 s) before the tick of 0.5 s
    const std::vector<std::string> lines = journal.lines();
    const auto tick = std::find(lines.begin(), lines.end(), "alpha#1 playEffectAtTime 0.5");
    ASSERT_NE(tick, lines.end());
    EXPECT_EQ(std::count(lines.begin(), tick, "alpha#1 colorFrameDone"), 6);
}

TEST_F(PlayFrames, EveryPixelFormatNameReadsItsOwnByteOrder) {
    const std::pair<std::string, std::string> cases[] = {
        {"rgb24", std::string("\x0a\x14\x1e", 3)},    {"rgba", std::string("\x0a\x14\x1e\xff", 4)},
        {"argb", std::string("\xff\x0a\x14\x1e", 4)}, {"bgr24", std::string("\x1e\x14\x0a", 3)},
        {"bgra", std::string("\x1e\x14\x0a\xff", 4)},
    };
    for (const auto& [name, pixel] : cases) {
        journal.clear();
        const ProcessResult run = play({"--step", "--until", "0", "--frames", "-", "--frame-size",
                                        "320x180", "--pixel-format", name, kAsksForColour},
                                       rawFrames(1, 320, 180, pixel));
        EXPECT_EQ(run.exitStatus, 0) << name << run.err;
        const std::vector<std::string> colours = journal.linesWith("setColor");
        ASSERT_EQ(colours.size(), 8u) << name;
        EXPECT_NE(colours[7].find(":center:*:front 10 20 30"), std::string::npos)
            << name << ": " << colours[7];
    }
}

TEST_F(PlayFrames, FramesReadFromAFileAndAShortLastFrameIsReported) {
    immersa::test::TempDirectory dir;
    // two and a half frames of 2 x 2 rgb24
    const std::string path = dir.write("video.raw", rawFrames(2, 2, 2, "abc") + "abcabc");
    const ProcessResult run =
        play({"--step", "--until", "2", "--frames", path, "--frame-size", "2x2", kAsksForColour});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err,
              "immersa play: the frames end with 6 bytes, less than a frame; they were not "
              "used\n");
    EXPECT_NE(run.out.find("Frames: 2 read, 2 taken, 0 dropped\n"), std::string::npos) << run.out;
    EXPECT_EQ(journal.linesWith("colorFrameDone").size(), 2u);
    // the effects still play to the end
    EXPECT_EQ(journal.linesWith("playEffectAtTime").size(), 21u);
}

// Along the wall clock (20 times faster) the colour threads have time between frames to take
// them up; a frame that comes while one is processed is dropped.
TEST_F(PlayFrames, ThreadedColoursAccountForEveryFrame) {
    const ProcessResult run = play({"--speed", "20", "--until", "2", "--threaded", "--frames", "-",
                                    "--frame-size", "64x36", "--fps", "30", kAsksForColour},
                                   rawFrames(61, 64, 36, "xyz"));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::size_t at = run.out.find("Frames: 61 read, ");
    ASSERT_NE(at, std::string::npos) << run.out;
    long taken = 0;
    long dropped = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "Frames: 61 read, %ld taken, %ld dropped", &taken,
                          &dropped),
              2)
        << run.out;
    EXPECT_EQ(taken + dropped, 61);
    const std::size_t sent = journal.linesWith("colorFrameDone").size();
    EXPECT_GE(sent, 1u);
    EXPECT_LE(sent, static_cast<std::size_t>(taken));
    EXPECT_EQ(journal.linesWith("setColor").size(), 8 * sent);
    EXPECT_EQ(journal.linesWith("alpha#1 destroyed").size(), 1u);
}

TEST_F(PlayFrames, ADescriptionThatDoesNotAskForColourLeavesTheFramesUnread) {
    const std::string storm = kExamples + "/storm-scene.xml";
    const ProcessResult run =
        play({"--step", "--until", "1", "--frames", "-", "--frame-size", "8x6", storm},
             rawFrames(5, 8, 6, "abc"));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "immersa play: " + storm +
                           " does not ask for automatic colour; the frames are "
                           "not used\n");
    EXPECT_EQ(run.out.find("Frames:"), std::string::npos) << run.out;
    EXPECT_TRUE(journal.linesWith("setColor").empty());
}

TEST_F(PlayFrames, BadFrameArgumentsExitWithTwo) {
    const std::string xml = kAsksForColour;
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "-", xml},
        {"--frames", "-", "--frame-size", "0x6", xml},
        {"--frames", "-", "--frame-size", "8x", xml},
        {"--frames", "-", "--frame-size", "axb", xml},
        {"--frames", "-", "--frame-size", "16385x2", xml},
        {"--frames", "-", "--frame-size", "8x6", "--pixel-format", "yuv420p", xml},
        {"--frames", "-", "--frame-size", "8x6", "--fps", "0", xml},
        {"--frames", "-", "--frame-size", "8x6", "--fps", "-25", xml},
        {"--frame-size", "8x6", xml},
        {"--threaded", xml},
        {"--fps", "25", xml},
        {"--frames", "/nonexistent/video.raw", "--frame-size", "8x6", xml},
    };
    for (const std::vector<std::string>& args : cases) {
        const ProcessResult run = play(args);
        EXPECT_EQ(run.exitStatus, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: immersa play"), std::string::npos) << run.err;
    }
    EXPECT_NE(play(cases.back()).err.find("cannot open /nonexistent/video.raw: No such file"),
              std::string::npos);
    EXPECT_TRUE(journal.lines().empty());  // none of them got as far as the drivers
}

}  // namespace

// `immersa play`, run as a separate process over real test drivers.
#include "support/InstallationFolder.h"
#include "support/LocalServers.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;
using immersa::test::ScriptedReply;

const std::string kData = IMMERSA_TEST_DATA_DIR;
const std::string kExamples = IMMERSA_EXAMPLES_DIR;

class PlayCommand : public testing::Test {
  protected:
    PlayCommand() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
    }

    ProcessResult play(std::vector<std::string> args) {
        args.insert(args.begin(), {IMMERSA_TOOL_PATH, "play"});
        return runProcess(args);
    }

    immersa::test::InstallationFolder folder;
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
};

TEST_F(PlayCommand, StepPlaysEveryTenthFromZeroToTheEndOfTheLastEffect) {
    const ProcessResult run = play({"--step", kExamples + "/storm-scene.xml"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Loaded device driver successfuly!\n"
              "Playing " +
                  kExamples +
                  "/storm-scene.xml (30.0 s)\n"
                  "Played 30.0 s: 301 ticks, effects played at 10 of them\n");
    const std::vector<std::string> ticks = journal.linesWith("playEffectAtTime");
    ASSERT_EQ(ticks.size(), 301u);
    EXPECT_EQ(ticks.front(), "alpha#1 playEffectAtTime 0 played 0:Light");
    EXPECT_EQ(ticks[120], "alpha#1 playEffectAtTime 12 played 12:Light 12:Vibration");
    EXPECT_EQ(ticks.back(), "alpha#1 playEffectAtTime 30 played 30:Wind");
    EXPECT_EQ(journal.linesWith("setVideoLength 30").size(), 1u);
    // the room dark after the last tick, then the facade gone cleanly
    const std::vector<std::string> lines = journal.linesWith("alpha#1");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "alpha#1 playEffectAtTime 30 played 30:Wind");
    EXPECT_EQ(lines[lines.size() - 2], "alpha#1 activateAllDevices 0");
    EXPECT_EQ(lines.back(), "alpha#1 destroyed");
}

// A driver thread writing its own lines all the while never lands in the middle of one of the
// tool's: each is written in one piece.
TEST_F(PlayCommand, ItsLinesComeOutWholeBesideADriverThatTalksOnItsOwnThread) {
    folder.addDriver("chatter.so");
    folder.writePluginList("alpha.so;1;\nchatter.so;1;");
    const std::string expected[] = {
        "Loaded device driver successfuly!",
        "Playing " + kExamples + "/storm-scene.xml (30.0 s)",
        "Played 30.0 s: 301 ticks, effects played at 10 of them",
    };
    for (int run = 0; run < 10; ++run) {
        const ProcessResult played = play({"--step", kExamples + "/storm-scene.xml"});
        ASSERT_EQ(played.exitStatus, 0) << played.err;
        std::istringstream lines(played.out);
        std::vector<std::string> own;
        for (std::string line; std::getline(lines, line);) {
            if (line != "chatter") {
                own.push_back(line);
            }
        }
        EXPECT_EQ(std::count(own.begin(), own.end(), expected[1]), 1) << played.out;
        EXPECT_EQ(std::count(own.begin(), own.end(), expected[2]), 1) << played.out;
        for (const std::string& line : own) {
            EXPECT_NE(std::find(std::begin(expected), std::end(expected), line), std::end(expected))
                << "a broken line: " << line;
        }
    }
}

TEST_F(PlayCommand, UntilStopsEarlyAndDeviceErrorsAreShownWhenTheyOccur) {
    const ProcessResult run = play({"--step", "--until", "1.5", kData + "/sem/device-error.xml"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "device error at 1.2 s: alpha#1 refuses a wind of 90\n");
    EXPECT_NE(run.out.find("Played 1.5 s: 16 ticks, effects played at 2 of them\n"),
              std::string::npos)
        << run.out;
}

TEST_F(PlayCommand, SpeedPlaysAlongTheWallClockFaster) {
    // 2 s of media at 20x: about a tenth of a second of waiting, and every tick still happens
    const ProcessResult run = play({"--speed", "20", kData + "/sem/device-error.xml"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(journal.linesWith("playEffectAtTime").size(), 21u);
}

// 10 s of media at 20x take half a second along the wall clock; played at its own pace it would
// take ten. Only the order of magnitude is checked.
TEST_F(PlayCommand, SpeedShortensTheWallClockTimeOfAPlay) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult run = play({"--speed", "20", kData + "/sem/groups-and-order.xml"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("(10.0 s at 20x)"), std::string::npos) << run.out;
    EXPECT_EQ(journal.linesWith("playEffectAtTime").size(), 101u);
    EXPECT_LT(took.count(), 5.0);
    EXPECT_GT(took.count(), 0.25);  // it still plays along the clock
}

TEST_F(PlayCommand, PlaysADescriptionFromAWebServerDirectlyOrFromItsListing) {
    immersa::test::PythonFolderServer server(kExamples);
    const std::string base = server.origin() + "/";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--step", base, "storm-scene.xml"}, {"--step", "--list", base, "storm"}}) {
        journal.clear();
        const ProcessResult run = play(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("Playing " + base), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" (30.0 s)\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Played 30.0 s: 301 ticks, effects played at 10 of them\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(journal.linesWith("playEffectAtTime").size(), 301u);
    }
}

TEST_F(PlayCommand, FetchesADescriptionFromAWebServerOnlyOnce) {
    std::ifstream file(kExamples + "/storm-scene.xml", std::ios::binary);
    const std::string scene((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const ScriptedReply reply{{{"HTTP/1.1 200 OK\r\nContent-Length: " +
                                std::to_string(scene.size()) + "\r\n\r\n" + scene}}};
    // a second fetch would be answered too, and counted
    immersa::test::ScriptedHttpServer server({reply, reply});
    const ProcessResult run = play({"--step", server.origin() + "/", "storm-scene.xml"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find(" (30.0 s)\n"), std::string::npos) << run.out;
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PlayCommand, LoadFailureExitsWithOneAndBadArgumentsWithTwo) {
    const ProcessResult missing = play({"--step", "/nonexistent/scene.xml"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("Unable to open /nonexistent/scene.xml\n"), std::string::npos);
    EXPECT_NE(missing.err.find("no effects could be loaded from /nonexistent/scene.xml"),
              std::string::npos);

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--speed", "0", "a.xml"},
                                               {"--speed", "fast", "a.xml"},
                                               {"--until", "-1", "a.xml"},
                                               {"--until"},
                                               {"a.xml", "b.xml"},
                                               {"--loop", "a.xml"}}) {
        const ProcessResult run = play(args);
        EXPECT_EQ(run.exitStatus, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: immersa play"), std::string::npos) << run.err;
    }
}

TEST(PlayCommandWithGlowpane, TheSimulatorsComplaintsReachStandardOutputWithoutLineEnds) {
    immersa::test::InstallationFolder folder;
    folder.addPlugin(IMMERSA_GLOWPANE_PATH);
    folder.writePluginList(std::filesystem::path(IMMERSA_GLOWPANE_PATH).filename().string() +
                           ";1;");
    immersa::test::ScopedEnvironment installation("IMMERSA", folder.path());
    immersa::test::ScopedEnvironment noDisplay = immersa::test::ScopedEnvironment::unset("DISPLAY");
    const ProcessResult run =
        runProcess({IMMERSA_TOOL_PATH, "play", "--step", kData + "/sem/bad-intensities.xml"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The window thread prints its own lines, each whole, whenever it starts: also between the
    // complaints of the playing thread.
    std::string complaints = run.out;
    for (const std::string& windowLine :
         {std::string("Found handle of the module!\n"), std::string("glowpane: no display")}) {
        const std::size_t at = complaints.find(windowLine);
        ASSERT_NE(at, std::string::npos) << windowLine << " is missing from:\n" << run.out;
        complaints.erase(at, complaints.find('\n', at) + 1 - at);
    }
    EXPECT_NE(complaints.find("Intensity value is outside of the intensity range! Aborting!"
                              "Fade cannot be bigger than the duration of effect! Aborting!"
                              "Intensity range is not given correctly!"),
              std::string::npos)
        << run.out;
}

}  // namespace

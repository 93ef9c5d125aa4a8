// `immersa follow` and `immersa watch` against a real headless mpv, playing short videos made by
// ffmpeg, with the probe driver alpha writing down every call it gets. The test drives mpv through
// its own IPC connection (play, pause, seek, speed) and reads the journal.
#include "Eventually.h"

#include "support/BackgroundProgram.h"
#include "support/InstallationFolder.h"
#include "support/LocalServers.h"
#include "support/MpvPlayer.h"
#include "support/ProcessRun.h"
#include "support/SemText.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include <csignal>
#include <fstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using immersa::test::BackgroundProgram;
using immersa::test::MpvPlayer;
using immersa::test::ProcessResult;
using immersa::test::runProcess;
using immersa::tool::Json;

const std::string kTool = IMMERSA_TOOL_PATH;
const std::string kExamples = IMMERSA_EXAMPLES_DIR;
const Json kPlay = Json::array({"set_property", "pause", false});

// A description with a wind effect at each of the times, given in tenths of a second.
std::string windAt(const std::vector<int>& tenths) {
    std::string body;
    for (const int tenth : tenths) {
        body += "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(tenth) +
                "\" activate=\"true\" intensity-value=\"50\"/>\n";
    }
    return immersa::test::semDocument("si:timeScale=\"10\"", body);
}

using immersa::test::eventually;
std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(text) != std::string::npos;
    }));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FollowMpv : public testing::Test {
  protected:
    FollowMpv() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
    }

    // The times alpha received, in order.
    std::vector<double> dispatched() const {
        std::vector<double> times;
        for (const std::string& line : journal.linesWith("alpha#1 playEffectAtTime ")) {
            times.push_back(std::stod(line.substr(std::strlen("alpha#1 playEffectAtTime "))));
        }
        return times;
    }

    double lastDispatched() const {
        const std::vector<double> times = dispatched();
        return times.empty() ? -1.0 : times.back();
    }

    bool reaches(double time, int timeoutMs = 10000) const {
        return eventually([&] { return std::fabs(lastDispatched() - time) < 1e-9; }, timeoutMs);
    }

    // `immersa follow SOCKET EXTRA...` on mpv's socket, started once mpv is up; returns when it
    // follows (and, with firstTick, has handed on its first time).
    std::unique_ptr<BackgroundProgram> follow(MpvPlayer& mpv, std::vector<std::string> extra = {},
                                              bool firstTick = true) {
        std::vector<std::string> argv = {kTool, "follow", mpv.socket()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto follower = std::make_unique<BackgroundProgram>(argv);
        const bool following = eventually([&] {
            return contains(follower->outputSoFar(), "Following mpv") &&
                   (!firstTick || !dispatched().empty());
        });
        EXPECT_TRUE(following) << "the follower does not follow: " << follower->finish(0).err;
        return follower;
    }

    // Follows mpv playing film from its start to its end; what the follower printed and returned.
    ProcessResult followToTheEnd(const std::string& film) {
        MpvPlayer mpv({film}, {"--pause"});
        auto follower = follow(mpv);
        mpv.command(kPlay);
        EXPECT_TRUE(mpv.waitForExit(10000)) << "mpv did not reach the end of " << film;
        return follower->finish(5000);
    }

    std::string video(const std::string& name, double seconds) {
        return immersa::test::makeTestVideo(media.path(), name, seconds);
    }

    // A video film.mkv of seconds seconds with film.sem.xml beside it: wind at the tenths given.
    std::string filmWithWindAt(double seconds, const std::vector<int>& tenths) {
        media.write("film.sem.xml", windAt(tenths));
        return video("film.mkv", seconds);
    }

    immersa::test::InstallationFolder folder;
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
    immersa::test::TempDirectory media;
};

TEST_F(FollowMpv, FollowsPlaybackToTheEndWithTheSidecarThenSwitchesOff) {
    const std::string film = video("film.mkv", 2);
    const std::string sidecar = media.write("film.sem.xml", windAt({5, 10, 15}));
    const ProcessResult run = followToTheEnd(film);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Following mpv: " + film + " with " + sidecar)) << run.out;
    EXPECT_FALSE(contains(run.out, "\r")) << "a status line on a pipe";
    const std::vector<double> times = dispatched();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // every tenth of the film reached the driver, none skipped (frames come at 25 a second)
    for (int tenth = 0; tenth <= 19; ++tenth) {
        EXPECT_EQ(std::count(times.begin(), times.end(), tenth / 10.0) > 0, true) << tenth;
    }
    const std::vector<std::string> lines = journal.linesWith("alpha#1");
    for (const char* effect : {"played 0.5:Wind", "played 1:Wind", "played 1.5:Wind"}) {
        EXPECT_EQ(count(lines, effect), 1u) << effect;
    }
    // off after the last tick, and not on again
    const auto lastTick = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return contains(l, "playEffectAtTime");
    });
    const auto lastSwitch = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return contains(l, "activateAllDevices");
    });
    ASSERT_NE(lastSwitch, lines.rend());
    EXPECT_EQ(*lastSwitch, "alpha#1 activateAllDevices 0");
    EXPECT_LT(lastSwitch - lines.rbegin(), lastTick - lines.rbegin());
}

TEST_F(FollowMpv, PauseHoldsTheTimeAndEachSeekArrivesAsOneJump) {
    const std::string film = filmWithWindAt(4, {10, 20, 30});
    MpvPlayer mpv({film}, {"--pause"});
    auto follower = follow(mpv);

    mpv.command(Json::array({"seek", 2.5, "absolute"}));
    ASSERT_TRUE(reaches(2.5));
    // paused: the time keeps coming, unchanged
    ASSERT_TRUE(eventually([&] {
        const std::vector<double> times = dispatched();
        return std::count(times.begin(), times.end(), 2.5) >= 4;
    }));
    mpv.command(Json::array({"seek", 0.5, "absolute"}));
    ASSERT_TRUE(reaches(0.5));
    mpv.command(kPlay);
    ASSERT_TRUE(eventually([&] { return lastDispatched() >= 1.2; }));
    const double beforeSeek = lastDispatched();
    mpv.command(Json::array({"seek", 3.5, "absolute"}));  // while playing
    ASSERT_TRUE(eventually([&] { return lastDispatched() >= 3.5; }));
    mpv.command(Json::array({"quit"}));
    const ProcessResult run = follower->finish(5000);
    EXPECT_EQ(run.exitStatus, 0) << run.err;

    // 0 while paused, straight to 2.5, straight back to 0.5, then on in order up to the seek made
    // while playing, and straight from there to 3.5
    std::vector<double> times = dispatched();
    times.erase(std::unique(times.begin(), times.end()), times.end());
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(std::vector<double>(times.begin(), times.begin() + 4),
              (std::vector<double>{0.0, 2.5, 0.5, 0.6}));
    EXPECT_TRUE(std::is_sorted(times.begin() + 2, times.end()));
    // mpv lands on 3.5, but while it plays the first report after the landing may come a frame
    // or two later
    const auto jump =
        std::find_if(times.begin(), times.end(), [](double time) { return time >= 3.5; });
    ASSERT_NE(jump, times.end());
    EXPECT_LE(*jump, 3.7) << "the first time after the seek is where mpv landed";
    EXPECT_GE(*(jump - 1), beforeSeek);
    EXPECT_LT(*(jump - 1), 2.0) << "a time between the two sides of the seek";
    // the probe driver plays what the jump passed over, and again once the way back reaches it
    const std::vector<std::string> lines = journal.linesWith("alpha#1");
    EXPECT_EQ(count(lines, "playEffectAtTime 2.5 played 1:Wind 2:Wind"), 1u);
    EXPECT_EQ(count(lines, "played 1:Wind"), 2u);
    EXPECT_EQ(count(lines, "played 3:Wind"), 0u);
}

TEST_F(FollowMpv, KeepsToMpvAtDoubleSpeed) {
    const std::string film = filmWithWindAt(4, {10});
    MpvPlayer mpv({film}, {"--pause", "--speed=2"});
    auto follower = follow(mpv);
    mpv.command(kPlay);
    // wherever mpv is, the driver is within a few frames of it (the rounding to tenths included)
    for (int sample = 0; sample < 5; ++sample) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const Json position = mpv.property("time-pos");
        if (!position.is_number()) {
            break;  // the end came first
        }
        EXPECT_NEAR(lastDispatched(), position.get<double>(), 0.3) << "sample " << sample;
    }
    ASSERT_TRUE(mpv.waitForExit(10000));
    EXPECT_EQ(follower->finish(5000).exitStatus, 0);
    const std::vector<double> times = dispatched();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_GE(times.back(), 3.9);
}

TEST_F(FollowMpv, AtTheEndOfAVideoMpvKeepsOpenTheRoomIsOffUntilPlaybackGoesOn) {
    const std::string film = filmWithWindAt(1, {5});
    MpvPlayer mpv({film}, {"--pause", "--keep-open=yes"});
    auto follower = follow(mpv);
    mpv.command(kPlay);
    ASSERT_TRUE(
        eventually([&] { return journal.linesWith("alpha#1 activateAllDevices 0").size() == 1; }));
    const std::size_t ticksAtTheEnd = dispatched().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(dispatched().size(), ticksAtTheEnd) << "nothing is played while the room is off";
    mpv.command(Json::array({"seek", 0.2, "absolute"}));
    EXPECT_TRUE(reaches(0.2));
    EXPECT_EQ(journal.linesWith("alpha#1 activateAllDevices 1").size(), 2u)
        << "on at the start, and again";
    mpv.command(Json::array({"quit"}));
    EXPECT_EQ(follower->finish(5000).exitStatus, 0);
}

TEST_F(FollowMpv, StoppedByASignalItSwitchesTheRoomOffAndLeavesMpvPlaying) {
    const std::string film = filmWithWindAt(3, {5});
    MpvPlayer mpv({film}, {"--pause"});
    auto follower = follow(mpv);
    follower->requestStop();
    const ProcessResult run = follower->finish(5000);

    EXPECT_EQ(run.exitStatus, 130);
    EXPECT_TRUE(contains(run.out, "Stopped: ")) << run.out;
    const std::vector<std::string> lines = journal.linesWith("alpha#1");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "alpha#1 activateAllDevices 0");
    EXPECT_EQ(lines.back(), "alpha#1 destroyed");
    EXPECT_TRUE(mpv.property("time-pos").is_number()) << "mpv is not the follower's to end";
}

TEST_F(FollowMpv, APlaylistOfTwoVideosLoadsTheDescriptionBesideEach) {
    const std::string first = video("a.mkv", 1);
    const std::string second = video("b.mkv", 1);
    media.write("a.sem.xml", windAt({3}));
    media.write("b.xml", windAt({6}));
    MpvPlayer mpv({first, second}, {"--pause"});
    auto follower = follow(mpv);
    mpv.command(kPlay);
    ASSERT_TRUE(mpv.waitForExit(10000));
    const ProcessResult run = follower->finish(5000);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "with " + media.path() + "/a.sem.xml")) << run.out;
    EXPECT_TRUE(contains(run.out, "with " + media.path() + "/b.xml")) << run.out;
    const std::vector<std::string> lines = journal.linesWith("alpha#1");
    const std::vector<std::string> expectedOrder = {
        "setEffects 1 0.3",     "played 0.3:Wind", "activateAllDevices 0", "setEffects 1 0.6",
        "activateAllDevices 1", "played 0.6:Wind", "activateAllDevices 0"};
    auto at = lines.begin();
    for (const std::string& step : expectedOrder) {
        at = std::find_if(at, lines.end(), [&](const std::string& l) { return contains(l, step); });
        ASSERT_NE(at, lines.end()) << "missing, or out of order: " << step;
    }
}

TEST_F(FollowMpv, AVideoWithoutADescriptionPlaysNoEffectsAndSaysWhy) {
    const std::string film = video("bare.mkv", 1);
    const ProcessResult run = followToTheEnd(film);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(contains(run.err, "no description beside " + film + " (looked for " + media.path() +
                                      "/bare.sem.xml, " + media.path() + "/bare.xml and " +
                                      media.path() + "/bare.txt)"))
        << run.err;
    EXPECT_EQ(journal.linesWith("alpha#1 setEffects 0").size(), 1u);
    EXPECT_EQ(journal.linesWith("played").size(), 0u);
}

TEST_F(FollowMpv, ControlBytesInTheVideosNameReachTheTerminalEscaped) {
    // a real file name can retitle the window, recolour it and forge a line of its own
    const std::string film = video("storm\x1b]0;owned\x07\x1b[31m\rforged.mkv", 1);
    MpvPlayer mpv({film}, {"--pause"});
    auto follower = follow(mpv, {}, false);
    mpv.command(Json::array({"quit"}));
    const ProcessResult run = follower->finish(5000);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string shown = media.path() + "/storm\\x1b]0;owned\\x07\\x1b[31m\\x0dforged.mkv";
    EXPECT_TRUE(contains(run.out, "Following mpv: " + shown + " without effects")) << run.out;
    EXPECT_TRUE(contains(run.err, "no description beside " + shown)) << run.err;
    for (const std::string& printed : {run.out, run.err}) {
        EXPECT_EQ(printed.find_first_of("\x1b\x07\r"), std::string::npos) << printed;
    }
}

TEST_F(FollowMpv, AVideoWhoseNameIsNotUtf8PlaysItsSidecar) {
    // Latin-1 "café": mpv sends the name's bytes as they are, which is no valid JSON
    const std::string film = video("caf\xe9.mkv", 2);
    media.write("caf\xe9.sem.xml", windAt({5}));
    const ProcessResult run = followToTheEnd(film);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Following mpv: " + media.path() + "/caf\\xe9.mkv with " +
                                      media.path() + "/caf\\xe9.sem.xml"))
        << run.out << run.err;
    EXPECT_EQ(journal.linesWith("played 0.5:Wind").size(), 1u);
}

TEST_F(FollowMpv, ADescriptionFromAWebServerIsKeptForTheVideoInsteadOfTheSidecar) {
    const std::string film = filmWithWindAt(2, {5});
    immersa::test::TempDirectory site;
    site.write("storm-cut.xml", windAt({3, 6, 9}));
    immersa::test::PythonFolderServer direct(site.path());
    immersa::test::NginxFolderServer listing(site.path());
    const std::vector<std::string> cases[] = {
        {direct.origin() + "/", "storm-cut.xml"},
        {"--list", listing.origin() + "/", "storm"},
    };
    for (const std::vector<std::string>& description : cases) {
        journal.clear();
        MpvPlayer mpv({film}, {"--pause"});
        auto follower = follow(mpv, description);
        mpv.command(Json::array({"seek", 1.0, "absolute"}));
        EXPECT_TRUE(reaches(1.0)) << description.back();
        mpv.command(Json::array({"quit"}));
        const ProcessResult run = follower->finish(5000);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(journal.linesWith("alpha#1 setEffects 3 0.3 0.6 0.9").size(), 1u)
            << description.back();
        EXPECT_EQ(journal.linesWith("played 0.3:Wind 0.6:Wind 0.9:Wind").size(), 1u);
    }
}

TEST_F(FollowMpv, TheOffsetShiftsTheEffectsAgainstThePicture) {
    const std::string film = filmWithWindAt(4, {10});
    const std::pair<std::string, double> cases[] = {{"1", 1.5}, {"-0.5", 3.0}};
    for (const auto& [offset, expected] : cases) {
        journal.clear();
        MpvPlayer mpv({film}, {"--pause"});
        auto follower = follow(mpv, {"--offset", offset}, false);
        mpv.command(Json::array({"seek", 2.5, "absolute"}));
        EXPECT_TRUE(reaches(expected)) << "offset " << offset << ": " << lastDispatched();
        mpv.command(Json::array({"quit"}));
        EXPECT_EQ(follower->finish(5000).exitStatus, 0);
    }
}

TEST_F(FollowMpv, ShowsAStatusLineOnATerminal) {
    const std::string film = filmWithWindAt(1, {5});
    MpvPlayer mpv({film}, {"--pause"});
    // `script` runs the follower on a terminal of its own and copies what it shows
    BackgroundProgram follower({"script", "-qfec", kTool + " follow " + mpv.socket(), "/dev/null"});
    ASSERT_TRUE(eventually([&] { return contains(follower.outputSoFar(), "\r0.0 s paused "); }))
        << follower.outputSoFar();
    mpv.command(kPlay);
    ASSERT_TRUE(mpv.waitForExit(10000));
    const ProcessResult run = follower.finish(5000);

    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "\r\033[KFollowing mpv: " + film)) << "above the status line";
    EXPECT_TRUE(contains(run.out, " s playing  effects played 1\033[K")) << run.out;
    EXPECT_TRUE(contains(run.out, "mpv has gone: ")) << run.out;
}

// A Unix socket that accepts connections and never answers: something, but not mpv.
class SilentSocket {
  public:
    explicit SilentSocket(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 4) != 0) {
            throw std::runtime_error("cannot listen on " + path);
        }
    }
    ~SilentSocket() { close(fd_); }

  private:
    int fd_;
};

TEST_F(FollowMpv, SaysClearlyWhatIsWrongBeforeFollowing) {
    const std::string silent = media.path() + "/silent.sock";
    SilentSocket listener(silent);
    media.write("broken.xml", "<not a description");
    const std::string missing = media.path() + "/none.sock";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{missing}, 1, "cannot connect to mpv at " + missing + ": No such file or directory"},
        {{missing}, 1, "start mpv with --input-ipc-server=" + missing},
        {{silent}, 1, silent + " is not an mpv socket"},
        {{}, 2, "no PLAYER given"},
        {{"mpv:" + missing}, 1, "cannot connect to mpv at " + missing + ": No such file"},
        {{"--offset", "soon", missing}, 2, "--offset needs a number of seconds, not soon"},
        {{"--list", missing, "film.xml"}, 2, "--list goes with a URL"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {kTool, "follow"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult run = runProcess(argv);
        EXPECT_EQ(run.exitStatus, c.status) << c.message;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    }
}

// What the probe driver alpha received as colours: one entry per finished frame, the eight
// regions' colours named by their strongest channels ("red", "lime", "blue", "yellow"), together
// with the last time it was handed before.
struct ColourFrame {
    double time;
    std::vector<std::string> regions;
    std::vector<int> greys;  // the regions' grey levels, or -1 for a colour that is not grey
};

std::string colourName(int red, int green, int blue) {
    const bool r = red > 128, g = green > 128, b = blue > 128;
    return r && g && !b    ? "yellow"
           : r && !g && !b ? "red"
           : !r && g && !b ? "lime"
           : !r && !g && b ? "blue"
                           : "other";
}

std::vector<ColourFrame> colourFrames(const std::vector<std::string>& lines) {
    std::vector<ColourFrame> frames;
    double time = -1.0;
    std::vector<std::string> regions;
    std::vector<int> greys;
    for (const std::string& line : lines) {
        if (contains(line, "playEffectAtTime ")) {
            time = std::stod(line.substr(line.find("playEffectAtTime ") + 17));
        } else if (contains(line, " setColor ")) {
            std::istringstream words(line);
            std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
            const std::size_t n = word.size();
            const int red = std::stoi(word[n - 3]), green = std::stoi(word[n - 2]),
                      blue = std::stoi(word[n - 1]);
            regions.push_back(colourName(red, green, blue));
            greys.push_back(std::abs(red - green) <= 1 && std::abs(green - blue) <= 1 ? green : -1);
        } else if (contains(line, "colorFrameDone")) {
            frames.push_back({time, regions, greys});
            regions.clear();
            greys.clear();
        }
    }
    return frames;
}

const std::vector<std::string> kColours = {"red", "lime", "blue", "yellow"};

class FollowColour : public FollowMpv {
  protected:
    FollowColour() {
        film = immersa::test::makeColourVideo(media.path(), "colours.mkv", kColours);
        std::filesystem::copy_file(kExamples + "/sunset-autocolor.xml",
                                   media.path() + "/colours.sem.xml");
    }

    // The colour of the last frame alpha received, when all eight regions agree; "" otherwise.
    std::string lastColour() const {
        const std::vector<ColourFrame> frames = colourFrames(journal.linesWith("alpha#1"));
        if (frames.empty()) {
            return "";
        }
        const std::vector<std::string>& regions = frames.back().regions;
        const bool agree = regions.size() == 8 &&
                           std::all_of(regions.begin(), regions.end(),
                                       [&](const std::string& r) { return r == regions[0]; });
        return agree ? regions[0] : "";
    }

    std::string film;
};

TEST_F(FollowColour, TheLightsTakeTheColoursOfThePictureMpvShowsThroughSeeks) {
    MpvPlayer mpv({film}, {"--pause"});
    auto follower = follow(mpv);
    EXPECT_TRUE(eventually([&] { return lastColour() == "red"; })) << lastColour();
    mpv.command(Json::array({"seek", 2.5, "absolute"}));
    EXPECT_TRUE(eventually([&] { return lastColour() == "blue"; })) << lastColour();
    mpv.command(Json::array({"seek", 1.5, "absolute"}));
    EXPECT_TRUE(eventually([&] { return lastColour() == "lime"; })) << lastColour();
    mpv.command(kPlay);
    ASSERT_TRUE(mpv.waitForExit(10000));
    const ProcessResult run = follower->finish(5000);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "(automatic colour)")) << run.out;

    // while playing on from 1.5, every frame's colour is the one of the second it was shown in
    // (away from the changes of colour, where a tenth's rounding may fall on either side)
    std::size_t checked = 0;
    for (const ColourFrame& frame : colourFrames(journal.linesWith("alpha#1"))) {
        const double intoSecond = frame.time - std::floor(frame.time);
        if (frame.time < 1.5 || intoSecond < 0.15 || intoSecond > 0.85 || frame.time >= 4.0) {
            continue;
        }
        const std::string expected = kColours[static_cast<std::size_t>(frame.time)];
        for (const std::string& region : frame.regions) {
            EXPECT_EQ(region, expected) << "at " << frame.time;
        }
        ++checked;
    }
    EXPECT_GT(checked, 20u) << "too few frames reached the lights";
}

TEST_F(FollowColour, WithoutFfmpegTheColourIsOffAndTheEffectsStillPlay) {
    const std::string mpvProgram = immersa::test::programOnPath("mpv");
    ASSERT_FALSE(mpvProgram.empty());
    MpvPlayer mpv({film}, {"--pause"}, mpvProgram);
    immersa::test::TempDirectory emptyBin;
    immersa::test::ScopedEnvironment noPrograms("PATH", emptyBin.path());
    auto follower = follow(mpv);
    mpv.command(kPlay);
    ASSERT_TRUE(mpv.waitForExit(10000));
    const ProcessResult run = follower->finish(5000);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.err,
                         "cannot start ffmpeg (No such file or directory; is it "
                         "installed?): automatic colour is off, the effects still play"))
        << run.err;
    EXPECT_EQ(run.err.find("cannot start ffmpeg"), run.err.rfind("cannot start ffmpeg"))
        << "said once";
    EXPECT_EQ(journal.linesWith("setColor").size(), 0u);
    EXPECT_EQ(journal.linesWith("played 0:Light").size(), 1u);
    EXPECT_GE(lastDispatched(), 3.9);
}

TEST_F(FollowColour, AnFfmpegThatCannotDecodeTheVideoIsGivenUpWithOneMessage) {
    const std::string mpvProgram = immersa::test::programOnPath("mpv");
    ASSERT_FALSE(mpvProgram.empty());
    MpvPlayer mpv({film}, {"--pause"}, mpvProgram);
    // an ffmpeg that fails as one does on a file it cannot decode: two lines, no frame
    immersa::test::TempDirectory fakeBin;
    const std::string starts = fakeBin.path() + "/starts";
    const std::string ffmpeg = fakeBin.write(
        "ffmpeg", "#!/bin/sh\necho start >> " + starts +
                      "\necho '[in#0] Invalid data found when processing input' >&2\n"
                      "echo 'Error opening input files: Invalid data found' >&2\nexit 1\n");
    std::filesystem::permissions(ffmpeg, std::filesystem::perms::owner_all);
    immersa::test::ScopedEnvironment onlyThatFfmpeg("PATH", fakeBin.path());
    auto follower = follow(mpv);
    mpv.command(kPlay);
    ASSERT_TRUE(mpv.waitForExit(10000));
    const ProcessResult run = follower->finish(5000);

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string message = "immersa follow: ffmpeg gave no frames of " + film +
                                " in 3 starts: automatic colour is off for it, the effects still "
                                "play";
    EXPECT_TRUE(contains(run.err, message)) << run.err;
    EXPECT_EQ(run.err.find("automatic colour is off"), run.err.rfind("automatic colour is off"))
        << "said once";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3 * 2 + 1) << run.err;
    EXPECT_EQ(immersa::test::readFileBytes(starts), "start\nstart\nstart\n");
    EXPECT_EQ(journal.linesWith("played 0:Light").size(), 1u);
    EXPECT_GE(lastDispatched(), 3.9);
}

// Frame-exact: the picture that reaches the lights is the very frame mpv shows, after seeks both
// ways (a frame's neighbours differ by 5 grey levels).
TEST_F(FollowMpv, TheLightsGetTheVeryFrameMpvShows) {
    const std::string film = immersa::test::makeFrameNumberVideo(media.path(), "numbers.mkv", 2);
    std::filesystem::copy_file(kExamples + "/sunset-autocolor.xml",
                               media.path() + "/numbers.sem.xml");
    // the frame number all eight regions of the last colour frame agree on, or -1
    const auto lastFrameNumber = [&] {
        const std::vector<ColourFrame> frames = colourFrames(journal.linesWith("alpha#1"));
        if (frames.empty() || frames.back().greys.size() != 8) {
            return -1;
        }
        const std::vector<int>& greys = frames.back().greys;
        const bool agree = std::all_of(greys.begin(), greys.end(),
                                       [&](int grey) { return std::abs(grey - greys[0]) <= 1; });
        return agree && greys[0] >= 0 ? static_cast<int>(std::lround((greys[0] + 2) / 5.0)) : -1;
    };
    MpvPlayer mpv({film}, {"--pause"});
    auto follower = follow(mpv);
    EXPECT_TRUE(eventually([&] { return lastFrameNumber() == 0; })) << lastFrameNumber();
    const std::pair<Json, int> seeks[] = {{Json::array({"seek", 1.24, "absolute"}), 31},
                                          {Json::array({"seek", 0.56, "absolute"}), 14},
                                          {Json::array({"seek", 1.6, "absolute"}), 40},
                                          {Json::array({"frame-step"}), 41}};
    for (const auto& [command, frame] : seeks) {
        mpv.command(command);
        EXPECT_TRUE(eventually([&] { return lastFrameNumber() == frame; }))
            << command.dump() << ": " << lastFrameNumber();
    }
    mpv.command(Json::array({"quit"}));
    EXPECT_EQ(follower->finish(5000).exitStatus, 0);
}

class WatchMpv : public FollowMpv {
  protected:
    ProcessResult watch(std::vector<std::string> args) {
        args.insert(args.begin(), {kTool, "watch"});
        return runProcess(args);
    }
};

TEST_F(WatchMpv, StartsMpvFollowsItAndEndsWithIt) {
    const std::string film = video("film.mkv", 1);
    media.write("film.xml", windAt({5}));
    const ProcessResult run = watch({film, "--", "--no-config", "--vo=null", "--ao=null"});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "with " + media.path() + "/film.xml")) << run.out;
    EXPECT_EQ(journal.linesWith("played 0.5:Wind").size(), 1u);
    EXPECT_GE(lastDispatched(), 0.9);
    const std::vector<std::string> switches = journal.linesWith("activateAllDevices");
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches.back(), "alpha#1 activateAllDevices 0");
}

TEST_F(WatchMpv, SaysClearlyWhenItCannotStart) {
    const std::string film = video("film.mkv", 1);
    {
        immersa::test::TempDirectory emptyBin;
        immersa::test::ScopedEnvironment noPrograms("PATH", emptyBin.path());
        const ProcessResult run = watch({film});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(contains(run.err,
                             "cannot start mpv: No such file or directory (is mpv "
                             "installed? it must be on PATH)"))
            << run.err;
    }
    const ProcessResult noVideo = watch({media.path() + "/none.mkv"});
    EXPECT_EQ(noVideo.exitStatus, 1);
    EXPECT_TRUE(contains(noVideo.err, "no video at " + media.path() + "/none.mkv")) << noVideo.err;
    const ProcessResult badDescription = watch({film, media.path() + "/none.xml"});
    EXPECT_EQ(badDescription.exitStatus, 1);
    EXPECT_TRUE(contains(badDescription.err, "no effects could be loaded from"))
        << badDescription.err;
    // refused at once: watch's own socket is the one it follows
    const ProcessResult ownSocket = watch({film, "--", "--input-ipc-server=/run/user/mpv.sock"});
    EXPECT_EQ(ownSocket.exitStatus, 2);
    EXPECT_TRUE(contains(ownSocket.err,
                         "immersa watch: --input-ipc-server=/run/user/mpv.sock "
                         "cannot go to mpv: immersa watch gives mpv a private "
                         "socket of its own"))
        << ownSocket.err;
}

TEST_F(WatchMpv, ItsMessagesNameWatch) {
    const std::string film = video("bare.mkv", 1);
    const ProcessResult run = watch({film, "--", "--no-config", "--vo=null", "--ao=null"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "immersa watch: no description beside " + film)) << run.err;
    EXPECT_FALSE(contains(run.err, "immersa follow")) << run.err;
}

// How a run is ended from outside: by a signal, as a terminal, ssh or a service manager sends it,
// or (signal 0) by closing the pipe its output goes into, as `| head -1` or a pager's q does.
// Each run would go on for minutes (a paused mpv, a long description) but for the ending.
struct Ending {
    const char* name;
    int signal;
};
const Ending kEndings[] = {{"SIGINT", SIGINT},
                           {"SIGHUP", SIGHUP},
                           {"SIGQUIT", SIGQUIT},
                           {"SIGTERM", SIGTERM},
                           {"closed output", 0}};

// `immersa ARGS...` in the background, to be ended as ending says: with its process id written
// to a file first (the shell execs the tool, so the id is the tool's), or with its output piped
// into `head -n 1`, the pipeline's status being the tool's.
class EndedRun {
  public:
    EndedRun(const std::vector<std::string>& args, Ending ending) : ending_(ending) {
        std::vector<std::string> argv =
            ending.signal == 0
                ? std::vector<std::string>{"bash", "-c", "set -o pipefail; \"$@\" | head -n 1",
                                           "bash", kTool}
                : std::vector<std::string>{"sh", "-c", "echo $$ > \"$0\"; exec \"$@\"",
                                           scratch_.path() + "/pid", kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        program_ = std::make_unique<BackgroundProgram>(argv);
    }

    // Sends the signal once plays() is true. Nothing for a closed output, which closes by itself
    // after the first line (whatever the tool or a plug-in wrote first).
    void endOnceItPlays(const std::function<bool()>& plays) {
        if (ending_.signal == 0) {
            return;
        }
        ASSERT_TRUE(eventually(plays)) << ending_.name;
        std::string pid;
        ASSERT_TRUE(eventually([&] {
            std::ifstream file(scratch_.path() + "/pid");
            return static_cast<bool>(std::getline(file, pid)) && !pid.empty();
        }));
        ASSERT_EQ(kill(std::stoi(pid), ending_.signal), 0);
    }

    BackgroundProgram& program() { return *program_; }

  private:
    Ending ending_;
    immersa::test::TempDirectory scratch_;
    std::unique_ptr<BackgroundProgram> program_;
};

// The tool ended by itself, as its own code decided: no signal took it down (a shell reports
// one as 128 + its number, BackgroundProgram as -1).
void expectOwnEnd(const ProcessResult& run, const Ending& ending) {
    if (ending.signal != 0) {
        EXPECT_EQ(run.exitStatus, 130) << ending.name << ": " << run.err;
    } else {
        EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 130)
            << ending.name << ": exit status " << run.exitStatus << ", " << run.err;
    }
}

class StopFromOutside : public FollowMpv {
  protected:
    // The room went dark and the driver was destroyed, in that order, as the last calls.
    void expectRoomOffAndDriversDestroyed(const Ending& ending) {
        const std::vector<std::string> lines = journal.linesWith("alpha#1");
        ASSERT_GE(lines.size(), 2u) << ending.name;
        EXPECT_EQ(lines[lines.size() - 2], "alpha#1 activateAllDevices 0") << ending.name;
        EXPECT_EQ(lines.back(), "alpha#1 destroyed") << ending.name;
    }
};

TEST_F(StopFromOutside, PlaySwitchesTheRoomOffAndDestroysTheDrivers) {
    for (const Ending& ending : kEndings) {
        journal.clear();
        // ten minutes: only the ending ends it
        const std::string description = media.write("scene.xml", windAt({5, 6000}));
        EndedRun run({"play", description}, ending);
        run.endOnceItPlays([&] { return !dispatched().empty(); });
        const ProcessResult result = run.program().finish(10000);
        expectOwnEnd(result, ending);
        expectRoomOffAndDriversDestroyed(ending);
    }
}

TEST_F(StopFromOutside, FollowSwitchesTheRoomOffAndDestroysTheDrivers) {
    const std::string film = filmWithWindAt(3, {5});
    for (const Ending& ending : kEndings) {
        journal.clear();
        MpvPlayer mpv({film}, {"--pause"});
        EndedRun run({"follow", mpv.socket()}, ending);
        run.endOnceItPlays([&] { return !dispatched().empty(); });
        const ProcessResult result = run.program().finish(10000);
        expectOwnEnd(result, ending);
        expectRoomOffAndDriversDestroyed(ending);
    }
}

// Whether a running process has text in its command line.
bool aProcessMentions(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string commandLine{std::istreambuf_iterator<char>(file), {}};
        if (contains(commandLine, text)) {
            return true;
        }
    }
    return false;
}

TEST_F(StopFromOutside, WatchAlsoEndsItsMpvAndRemovesItsPrivateFolder) {
    const std::string film = filmWithWindAt(1, {5});
    immersa::test::TempDirectory temporary;
    immersa::test::ScopedEnvironment privateFolders("TMPDIR", temporary.path());
    for (const Ending& ending : kEndings) {
        journal.clear();
        EndedRun run({"watch", film, "--", "--no-config", "--vo=null", "--ao=null", "--pause"},
                     ending);
        run.endOnceItPlays([&] { return !dispatched().empty(); });
        const ProcessResult result = run.program().finish(10000);
        expectOwnEnd(result, ending);
        expectRoomOffAndDriversDestroyed(ending);
        EXPECT_FALSE(aProcessMentions(temporary.path())) << ending.name << ": mpv still runs";
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << ending.name;
    }
}

}  // namespace

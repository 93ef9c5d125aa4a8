// Following a real, headless VLC 3.0 (started as nobody by the test) through its remote control
// and through its web interface: the same viewing as every player, the password refused, and
// `immersa watch --player vlc`. The test drives VLC through its web interface, as a remote would.
#include "FollowScenario.h"
#include "InProcessFollower.h"
#include "RealPlayers.h"

#include "Eventually.h"

#include "players/PlayerAddress.h"

#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

#include <sys/stat.h>

namespace immersa::tool {

// How GoogleTest names the parameter in its output.
void PrintTo(PlayerAddress::Kind kind, std::ostream* out) {
    *out << (kind == PlayerAddress::Kind::VlcRemote ? "vlc://" : "vlc+http://");
}

}  // namespace immersa::tool

namespace {

using immersa::test::PlayerControls;
using immersa::test::VlcProcess;
using immersa::tool::PlayerAddress;

const std::string kTool = IMMERSA_TOOL_PATH;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FollowVlc : public testing::TestWithParam<PlayerAddress::Kind> {
  protected:
    FollowVlc() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
    }

    // VLC paused on the scenario's video; null (and the test skipped) when it cannot start.
    std::unique_ptr<VlcProcess> startVlc() {
        film = immersa::test::makeScenarioVideo(media.path(), "film.mp4", sidecar);
        immersa::test::shareWithEveryone(media.path());
        auto vlc = std::make_unique<VlcProcess>(film);
        if (!vlc->whyNot().empty()) {
            whyNot = vlc->whyNot();
            return nullptr;
        }
        return vlc;
    }

    PlayerAddress address(const VlcProcess& vlc, PlayerAddress::Kind kind) const {
        PlayerAddress made;
        made.kind = kind;
        made.host = "127.0.0.1";
        made.port = kind == PlayerAddress::Kind::VlcRemote ? vlc.remotePort() : vlc.webPort();
        made.password = vlc.password();
        return made;
    }

    immersa::test::InstallationFolder folder;
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
    immersa::test::TempDirectory media;
    std::string film;
    std::string sidecar;
    std::string whyNot;
};

TEST_P(FollowVlc, KeepsToVlcThroughPausesSeeksAndDoubleSpeedToTheEnd) {
    film = immersa::test::makeScenarioVideo(media.path(), "film.mp4", sidecar);
    immersa::test::shareWithEveryone(media.path());
    VlcProcess vlc(film);
    if (!vlc.whyNot().empty()) {
        GTEST_SKIP() << vlc.whyNot();
    }
    std::string problem;
    auto player = immersa::tool::connectPlayer(address(vlc, GetParam()), 2000, problem);
    ASSERT_NE(player, nullptr) << problem;
    immersa::test::InProcessFollower follower(std::move(player), "");
    PlayerControls controls = immersa::test::vlcControls(vlc);
    // The remote control's whole seconds keep the phase the clock runs on; VLC's own time steps
    // by 0.1 to 0.4 s when the rate changes (measured), which shows there only once a second's
    // change comes early enough to contradict the clock.
    const double tolerance =
        GetParam() == PlayerAddress::Kind::VlcRemote ? 0.25 : immersa::test::kScenarioTolerance;
    immersa::test::runFollowScenario(follower, controls, journal, "VLC", film, sidecar, tolerance);
}

TEST_P(FollowVlc, APlaylistOfTwoVideosLoadsTheDescriptionBesideEach) {
    const std::vector<std::string> videos = {media.path() + "/a.mp4", media.path() + "/b.mp4"};
    for (const std::string& video : videos) {
        ASSERT_EQ(immersa::test::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi",
                                             "-i", "testsrc=size=160x90:rate=25", "-t", "2",
                                             "-pix_fmt", "yuv420p", video})
                      .exitStatus,
                  0);
    }
    std::string wind;
    immersa::test::makeScenarioVideo(media.path(), "w.mp4", wind);
    media.write("a.sem.xml", immersa::test::readFileBytes(wind));
    media.write("b.xml", immersa::test::readFileBytes(wind));
    immersa::test::shareWithEveryone(media.path());
    VlcProcess vlc(videos);
    if (!vlc.whyNot().empty()) {
        GTEST_SKIP() << vlc.whyNot();
    }
    std::string problem;
    auto player = immersa::tool::connectPlayer(address(vlc, GetParam()), 2000, problem);
    ASSERT_NE(player, nullptr) << problem;
    immersa::test::InProcessFollower follower(std::move(player), "");
    ASSERT_TRUE(immersa::test::eventually([&] { return !follower.handOffs().empty(); }));
    vlc.status("pl_pause");
    // --start-paused holds every video of the playlist at its start: the second one is played on
    // once its description is loaded
    ASSERT_TRUE(immersa::test::eventually(
        [&] { return journal.linesWith("alpha#1 setEffects").size() >= 2; }, 15000));
    const bool heldAtItsStart = immersa::test::eventually(
        [&] {
            return immersa::tool::textOf(immersa::tool::member(vlc.status(), "state")) == "paused";
        },
        3000);
    if (heldAtItsStart) {
        vlc.status("pl_pause");
    }
    // both videos played out: the room goes off at the end of each
    ASSERT_TRUE(immersa::test::eventually(
        [&] { return journal.linesWith("alpha#1 activateAllDevices 0").size() >= 2; }, 15000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    follower.finish();
    const std::string out = follower.out();
    EXPECT_NE(out.find("Following VLC: " + videos[0] + " with " + media.path() + "/a.sem.xml"),
              std::string::npos)
        << out << follower.err();
    EXPECT_NE(out.find("Following VLC: " + videos[1] + " with " + media.path() + "/b.xml"),
              std::string::npos)
        << out << follower.err();
    EXPECT_FALSE(journal.linesWith("played 1:Wind").empty()) << "no effect played";
}

INSTANTIATE_TEST_SUITE_P(RemoteControlAndWebInterface, FollowVlc,
                         testing::Values(PlayerAddress::Kind::VlcRemote,
                                         PlayerAddress::Kind::VlcWeb),
                         [](const auto& info) {
                             return info.param == PlayerAddress::Kind::VlcRemote ? "RemoteControl"
                                                                                 : "WebInterface";
                         });

TEST_F(FollowVlc, SaysWhatIsWrongWithTheAddressAndSwitchesNothingOn) {
    auto vlc = startVlc();
    if (vlc == nullptr) {
        GTEST_SKIP() << whyNot;
    }
    const std::string web = "127.0.0.1:" + std::to_string(vlc->webPort());
    const std::string remote = "127.0.0.1:" + std::to_string(vlc->remotePort());
    struct Case {
        std::string player;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"vlc+http://:wrong@" + web, 1,
         web + ": VLC's web interface refused the password (HTTP 401)"},
        {"kodi://" + web, 1, web + " is not Kodi's JSON-RPC"},
        {"vlc://" + web, 1, web + " is not VLC's remote control"},
        {"vlc+http://:x@" + remote, 1, remote + " is not VLC's web interface"},
        {"vlc://127.0.0.1:1", 1,
         "cannot connect to VLC's remote control at 127.0.0.1:1: Connection refused"},
        {"kodi://127.0.0.1:0", 2, "no port number in 127.0.0.1:0 (1 to 65535)"},
        {"vlc://127.0.0.1:99999", 2, "no port number in 127.0.0.1:99999"},
        {"rtsp://127.0.0.1:554", 2, "unknown player rtsp:// (mpv:SOCKET, vlc://"},
        {"kodi://:9090", 2, "no host in :9090"},
    };
    for (const Case& c : cases) {
        const immersa::test::ProcessResult run =
            immersa::test::runProcess({kTool, "follow", c.player});
        EXPECT_EQ(run.exitStatus, c.status) << c.player;
        EXPECT_TRUE(contains(run.err, c.message)) << c.player << ": " << run.err;
    }
    EXPECT_TRUE(journal.linesWith("activateAllDevices 1").empty());
}

TEST_F(FollowVlc, WatchStartsVlcAndEndsWithIt) {
    auto vlc = startVlc();  // only to learn whether VLC runs here at all
    if (vlc == nullptr) {
        GTEST_SKIP() << whyNot;
    }
    vlc.reset();
    // VLC refuses root: a "vlc" first on PATH that starts it as nobody, as a user's own would be
    immersa::test::TempDirectory bin;
    immersa::test::TempDirectory home;
    chmod(home.path().c_str(), 0777);
    const std::string wrapper = bin.write(
        "vlc", "#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=" +
                   home.path() + " cvlc --vout dummy --aout dummy --no-dbus \"$@\"\n");
    chmod(wrapper.c_str(), 0755);
    const std::string path = bin.path() + ":" + std::getenv("PATH");
    immersa::test::ScopedEnvironment onPath("PATH", path);
    // a short video of its own, so that the run ends soon
    const std::string shortFilm = media.path() + "/short.mp4";
    ASSERT_EQ(immersa::test::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=160x90:rate=25", "-t", "2", "-pix_fmt",
                                         "yuv420p", shortFilm})
                  .exitStatus,
              0);
    std::filesystem::copy_file(sidecar, media.path() + "/short.sem.xml");
    immersa::test::shareWithEveryone(media.path());
    const immersa::test::ProcessResult run =
        immersa::test::runProcess({kTool, "watch", "--player", "vlc", shortFilm});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(contains(
        run.out, "Following VLC: " + shortFilm + " with " + media.path() + "/short.sem.xml"))
        << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "VLC has gone")) << run.out;
    EXPECT_FALSE(journal.linesWith("played 1:Wind").empty()) << "the effects did not play";
    const std::vector<std::string> switches = journal.linesWith("activateAllDevices");
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches.back(), "alpha#1 activateAllDevices 0");

    const immersa::test::ProcessResult wrongPlayer =
        immersa::test::runProcess({kTool, "watch", "--player", "totem", shortFilm});
    EXPECT_EQ(wrongPlayer.exitStatus, 2);
    EXPECT_TRUE(contains(wrongPlayer.err, "--player is mpv or vlc, not totem")) << wrongPlayer.err;
    const immersa::test::ProcessResult ownPort = immersa::test::runProcess(
        {kTool, "watch", "--player", "vlc", shortFilm, "--", "--rc-host=127.0.0.1:4212"});
    EXPECT_EQ(ownPort.exitStatus, 2);
    EXPECT_TRUE(contains(ownPort.err, "--rc-host=127.0.0.1:4212 cannot go to vlc")) << ownPort.err;
}

}  // namespace

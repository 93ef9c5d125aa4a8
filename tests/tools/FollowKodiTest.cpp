// Following a real Kodi 20 under Xvfb, in a network namespace of the test's own (Kodi announces
// itself and listens on every interface by default; in the namespace only loopback exists, and the
// follower runs there too): the same viewing as every player, driven through Kodi's JSON-RPC as a
// remote would. Kodi takes several seconds to start, so the viewing is one test.
#include "FollowScenario.h"
#include "InProcessFollower.h"
#include "RealPlayers.h"

#include "players/PlayerAddress.h"
#include "players/kodi/KodiPlayer.h"

#include "support/InstallationFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using immersa::test::KodiProcess;
using immersa::tool::Json;

// Kodi's time object for seconds.
Json kodiTime(double seconds) {
    const long milliseconds = std::lround(seconds * 1000);
    return {{"hours", milliseconds / 3600000},
            {"minutes", milliseconds / 60000 % 60},
            {"seconds", milliseconds / 1000 % 60},
            {"milliseconds", milliseconds % 1000}};
}

TEST(FollowKodi, KeepsToKodiThroughPausesSeeksAndDoubleSpeedToTheEnd) {
    std::string problem;
    if (!immersa::test::enterPrivateNetwork(problem)) {
        GTEST_SKIP() << problem;
    }
    immersa::test::InstallationFolder folder;
    folder.addDriver("alpha.so");
    folder.writePluginList("alpha.so;1;");
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
    immersa::test::TempDirectory media;
    std::string sidecar;
    const std::string film = immersa::test::makeScenarioVideo(media.path(), "film.mp4", sidecar);

    constexpr int kPort = 9090;  // the namespace's own: nothing else listens there
    KodiProcess kodi(kPort);
    if (!kodi.whyNot().empty()) {
        GTEST_SKIP() << kodi.whyNot();
    }
    ASSERT_TRUE(kodi.request("Player.Open", {{"item", {{"file", film}}}}).is_object());
    // paused at its start, as the other players are: once Kodi plays it (it opens the video in
    // the background, and a pause before that is lost)
    const auto speedAndTime = [&](double& time) {
        const Json reply = kodi.request("Player.GetProperties",
                                        {{"playerid", 1}, {"properties", {"speed", "time"}}});
        const Json& result = immersa::tool::member(reply, "result");
        time = immersa::tool::kodiSeconds(immersa::tool::member(result, "time"));
        return immersa::tool::numberOf(immersa::tool::member(result, "speed"), -1.0);
    };
    const bool paused = [&] {
        double time = -1.0;
        for (int attempt = 0; attempt < 200 && !(speedAndTime(time) == 1.0 && time > 0.0);
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kodi.request("Player.PlayPause", {{"playerid", 1}, {"play", false}});
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (speedAndTime(time) == 0.0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }();
    ASSERT_TRUE(paused) << "Kodi does not pause the video";

    immersa::tool::PlayerAddress address;
    address.kind = immersa::tool::PlayerAddress::Kind::Kodi;
    address.host = "127.0.0.1";
    address.port = kPort;
    auto player = immersa::tool::connectPlayer(address, 2000, problem);
    ASSERT_NE(player, nullptr) << problem;
    immersa::test::InProcessFollower follower(std::move(player), "");
    immersa::test::PlayerControls controls;
    controls.togglePause = [&] { kodi.request("Player.PlayPause", {{"playerid", 1}}); };
    // value.seconds would be relative: time is absolute
    controls.seek = [&](double seconds) {
        kodi.request("Player.Seek", {{"playerid", 1}, {"value", {{"time", kodiTime(seconds)}}}});
    };
    controls.setRate = [&](double rate) {
        kodi.request("Player.SetSpeed", {{"playerid", 1}, {"speed", static_cast<int>(rate)}});
    };
    controls.where = [&](double& position, double& rate) {
        const Json reply = kodi.request("Player.GetProperties",
                                        {{"playerid", 1}, {"properties", {"time", "speed"}}}, 2000);
        const Json& result = immersa::tool::member(reply, "result");
        position = result.is_object()
                       ? immersa::tool::kodiSeconds(immersa::tool::member(result, "time"))
                       : -1.0;
        rate = immersa::tool::numberOf(immersa::tool::member(result, "speed"), 1.0);
    };
    immersa::test::runFollowScenario(follower, controls, journal, "Kodi", film, sidecar,
                                     immersa::test::kScenarioTolerance);
}

}  // namespace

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
    ASSERT_TRUE(immersa::test::openPaused(kodi, film)) << "Kodi does not pause the video";

    immersa::tool::PlayerAddress address;
    address.kind = immersa::tool::PlayerAddress::Kind::Kodi;
    address.host = "127.0.0.1";
    address.port = kPort;
    auto player = immersa::tool::connectPlayer(address, 2000, problem);
    ASSERT_NE(player, nullptr) << problem;
    immersa::test::InProcessFollower follower(std::move(player), "");
    immersa::test::PlayerControls controls = immersa::test::kodiControls(kodi);
    immersa::test::runFollowScenario(follower, controls, journal, "Kodi", film, sidecar,
                                     immersa::test::kScenarioTolerance);
}

}  // namespace

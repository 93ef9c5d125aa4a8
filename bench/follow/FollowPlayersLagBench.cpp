// How closely `immersa follow` keeps to VLC (remote control, web interface) and Kodi: each plays a
// generated video for about half a minute of wall time with a pause, seeks both ways and double
// speed, the follow loop runs in this process on the player's own connection, and this program
// asks the player fifty times a second where it is. For each time handed on
// while the player plays (settled 1.5 s after each change), its distance to the player's
// position: the last value the player moved to, run on at its rate. Kodi runs in a network
// namespace of this program's, as in the tests.
//
// Run as root (VLC runs as nobody, the namespace needs root), with the build tree's drivers:
//   IMMERSA=build/immersa build/bench/follow/follow_players_lag_bench [vlc vlc+http kodi]
#include "InProcessFollower.h"
#include "RealPlayers.h"

#include "players/PlayerAddress.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

using immersa::test::HandOff;
using immersa::test::PlayerControls;
using immersa::test::PositionTrace;
using immersa::test::watchFor;
using immersa::tool::monotonicSeconds;
using immersa::tool::PlayerAddress;

constexpr double kSettleSeconds = 1.5;

struct Window {
    double from;
    double to;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The viewing, and the distances of the hand-offs made while the player played.
void measure(const char* name, std::unique_ptr<immersa::tool::Player> player,
             PlayerControls controls) {
    immersa::test::InProcessFollower follower(std::move(player), "");
    PositionTrace trace;
    std::vector<Window> playing;
    const auto play = [&](double seconds) {
        const double from = monotonicSeconds();
        watchFor(seconds, controls, trace);
        playing.push_back({from + kSettleSeconds, monotonicSeconds()});
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    controls.togglePause();
    play(8.0);
    controls.togglePause();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    controls.togglePause();
    play(4.0);
    controls.seek(40.0);
    play(5.0);
    controls.seek(15.0);
    play(5.0);
    controls.setRate(2.0);
    play(5.0);
    controls.setRate(1.0);
    play(4.0);
    follower.finish();

    std::vector<double> distances;
    for (const HandOff& handOff : follower.handOffs()) {
        double position = 0.0;
        const bool during = std::any_of(playing.begin(), playing.end(), [&](const Window& w) {
            return handOff.wall >= w.from && handOff.wall <= w.to;
        });
        if (during && trace.at(handOff.wall, 1.2, position)) {
            distances.push_back(std::fabs(handOff.time - position) * 1000.0);
        }
    }
    std::printf(
        "%-16s %5zu hand-offs compared: median %6.1f ms, 99th percentile %6.1f ms, "
        "worst %6.1f ms\n",
        name, distances.size(), percentile(distances, 0.5), percentile(distances, 0.99),
        percentile(distances, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> wanted(argv + 1, argv + argc);
    if (wanted.empty()) {
        wanted = {"vlc", "vlc+http", "kodi"};
    }
    std::string problem;
    if (!immersa::test::enterPrivateNetwork(problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    immersa::test::TempDirectory media;
    const std::string video = media.path() + "/lag.mp4";
    if (immersa::test::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=160x90:rate=25", "-t", "70", "-g", "25",
                                   "-pix_fmt", "yuv420p", video})
            .exitStatus != 0) {
        std::fprintf(stderr, "ffmpeg cannot make %s\n", video.c_str());
        return 1;
    }
    immersa::test::shareWithEveryone(media.path());
    for (const std::string& which : wanted) {
        PlayerAddress address;
        address.host = "127.0.0.1";
        if (which == "kodi") {
            immersa::test::KodiProcess kodi(9090);
            if (!kodi.whyNot().empty() || !immersa::test::openPaused(kodi, video)) {
                std::fprintf(stderr, "kodi: %s\n", kodi.whyNot().c_str());
                continue;
            }
            address.kind = PlayerAddress::Kind::Kodi;
            address.port = 9090;
            auto player = immersa::tool::connectPlayer(address, 2000, problem);
            if (player == nullptr) {
                std::fprintf(stderr, "kodi: %s\n", problem.c_str());
                continue;
            }
            measure("Kodi", std::move(player), immersa::test::kodiControls(kodi));
            continue;
        }
        immersa::test::VlcProcess vlc(video);
        if (!vlc.whyNot().empty()) {
            std::fprintf(stderr, "%s: %s\n", which.c_str(), vlc.whyNot().c_str());
            continue;
        }
        const bool remote = which == "vlc";
        address.kind = remote ? PlayerAddress::Kind::VlcRemote : PlayerAddress::Kind::VlcWeb;
        address.port = remote ? vlc.remotePort() : vlc.webPort();
        address.password = vlc.password();
        auto player = immersa::tool::connectPlayer(address, 2000, problem);
        if (player == nullptr) {
            std::fprintf(stderr, "%s: %s\n", which.c_str(), problem.c_str());
            continue;
        }
        measure(remote ? "VLC remote" : "VLC web", std::move(player),
                immersa::test::vlcControls(vlc));
    }
    return 0;
}

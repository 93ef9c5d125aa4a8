// The viewing every real player goes through, and its checks on the follower's hand-offs.
#include "FollowScenario.h"

#include "Eventually.h"

#include "support/ProcessRun.h"
#include "support/SemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace immersa::test {

namespace {

using tool::monotonicSeconds;

// After a change of state (play, seek, rate) the player takes a moment to settle; the hand-offs
// of that moment are not compared.
constexpr double kSettleSeconds = 0.5;

// Kodi's fast forward gets to a new rate (and back) by seeking its way there, and a seek made
// while playing takes it about a second to land (the time holds meanwhile): its own time
// settles only after this.
constexpr double kLandingSettleSeconds = 1.5;

struct Window {
    double from;
    double to;
    bool playing;
    double settle;
};

bool handedOnNear(const InProcessFollower& follower, double time, double since) {
    for (const HandOff& handOff : follower.handOffs()) {
        if (handOff.wall >= since && std::fabs(handOff.time - time) < 0.3) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string makeScenarioVideo(const std::string& folder, const std::string& name,
                              std::string& sidecar) {
    const std::string video = folder + "/" + name;
    const ProcessResult made = runProcess(
        {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25",
         "-t", std::to_string(kScenarioVideoSeconds), "-g", "25", "-pix_fmt", "yuv420p", video});
    if (made.exitStatus != 0) {
        throw std::runtime_error("ffmpeg cannot make " + video + ": " + made.err);
    }
    std::string body;
    for (int second = 1; second < static_cast<int>(kScenarioVideoSeconds); ++second) {
        body += "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(second * 10) +
                "\" activate=\"true\" intensity-value=\"50\"/>\n";
    }
    sidecar = video.substr(0, video.rfind('.')) + ".sem.xml";
    std::ofstream(sidecar, std::ios::binary) << semDocument("si:timeScale=\"10\"", body);
    return video;
}

void runFollowScenario(InProcessFollower& follower, PlayerControls& controls,
                       const ProbeJournal& journal, const std::string& playerName,
                       const std::string& film, const std::string& sidecar, double tolerance) {
    PositionTrace trace;
    std::vector<Window> windows;
    std::vector<double> seeks;  // wall times of the seeks
    const auto mark = [&](bool playing, double settle = kSettleSeconds) {
        if (!windows.empty()) {
            windows.back().to = monotonicSeconds();
        }
        windows.push_back({monotonicSeconds(), 0.0, playing, settle});
    };
    if (!eventually([&] { return !follower.handOffs().empty(); })) {
        const int result = follower.finish();
        FAIL() << "the follower hands nothing on (it ended with " << result
               << "): " << follower.out() << follower.err();
    }

    // paused: a seek arrives as one jump, then the time holds
    seeks.push_back(monotonicSeconds());
    controls.seek(3.0);
    ASSERT_TRUE(eventually([&] { return handedOnNear(follower, 3.0, seeks.back()); }))
        << "the seek made while paused did not arrive";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double holdFrom = monotonicSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Where the paused player itself says it is: a loaded Kodi lands a paused seek a frame or
    // two past the time asked for.
    double pausedAt = -1.0;
    double pausedRate = 0.0;
    controls.where(pausedAt, pausedRate);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double holdTo = monotonicSeconds();

    mark(true);
    controls.togglePause();
    watchFor(2.5, controls, trace);
    mark(true, kLandingSettleSeconds);
    seeks.push_back(monotonicSeconds());
    controls.seek(12.0);  // forward while playing
    watchFor(2.5, controls, trace);
    mark(true, kLandingSettleSeconds);
    seeks.push_back(monotonicSeconds());
    controls.seek(6.0);  // and back
    watchFor(2.5, controls, trace);
    mark(true, kLandingSettleSeconds);
    controls.setRate(2.0);
    watchFor(3.0, controls, trace);
    mark(true, kLandingSettleSeconds);
    controls.setRate(1.0);
    watchFor(2.0, controls, trace);
    mark(true, kLandingSettleSeconds);
    seeks.push_back(monotonicSeconds());
    controls.seek(kScenarioVideoSeconds - 4.0);  // plays out to the end
    watchFor(3.5, controls, trace);
    mark(false);
    const bool roomOff = eventually([&] {
        const std::vector<std::string> switches = journal.linesWith("activateAllDevices");
        return !switches.empty() && switches.back() == "alpha#1 activateAllDevices 0";
    });
    windows.back().to = monotonicSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int result = follower.finish();
    EXPECT_EQ(result, 130) << "the follower ended by itself: " << follower.err();
    EXPECT_TRUE(roomOff) << "the room is not off at the end";

    EXPECT_NE(follower.out().find("Following " + playerName + ": " + film + " with " + sidecar),
              std::string::npos)
        << follower.out() << follower.err();
    const std::vector<HandOff> handOffs = follower.handOffs();
    // pause holds
    std::vector<double> held;
    for (const HandOff& handOff : handOffs) {
        if (handOff.wall >= holdFrom && handOff.wall <= holdTo) {
            held.push_back(handOff.time);
        }
    }
    EXPECT_GE(held.size(), 4u) << "the time is not handed on while paused";
    if (!held.empty()) {
        EXPECT_NEAR(pausedAt, 3.0, 0.3) << "the player did not land near the paused seek";
        EXPECT_NEAR(held.front(), pausedAt, 0.05);
        EXPECT_EQ(std::count(held.begin(), held.end(), held.front()),
                  static_cast<long>(held.size()))
            << "the time moved while paused";
    }
    // within the tolerance of the player during play
    int compared = 0;
    double worst = 0.0;
    for (const HandOff& handOff : handOffs) {
        const auto window = std::find_if(windows.begin(), windows.end(), [&](const Window& w) {
            return w.playing && handOff.wall >= w.from + w.settle && handOff.wall <= w.to;
        });
        double position = 0.0;
        if (window == windows.end() || !trace.at(handOff.wall, 0.6, position)) {
            continue;
        }
        ++compared;
        worst = std::max(worst, std::fabs(handOff.time - position));
        EXPECT_NEAR(handOff.time, position, tolerance)
            << "at " << handOff.wall - windows.front().from << " s into play";
    }
    EXPECT_GE(compared, 50) << "too few hand-offs during play to compare";
    std::printf("%s: %d hand-offs compared, worst %.3f s from the player\n", playerName.c_str(),
                compared, worst);
    // one jump per seek (and the first time handed on), none otherwise unless the player's own
    // time jumped, and never back without one
    constexpr double kLandingSeconds = 1.5;
    std::vector<int> jumpsAfter(seeks.size(), 0);
    int unexplained = 0;
    for (std::size_t i = 0; i < handOffs.size(); ++i) {
        if (handOffs[i].jump) {
            const auto seek = std::find_if(seeks.rbegin(), seeks.rend(), [&](double at) {
                return handOffs[i].wall >= at && handOffs[i].wall <= at + kLandingSeconds;
            });
            if (seek != seeks.rend()) {
                ++jumpsAfter[static_cast<std::size_t>(seeks.rend() - seek - 1)];
            } else if (i > 0 && !trace.jumpedNear(handOffs[i].wall, 1.0)) {
                ++unexplained;
                ADD_FAILURE() << "a jump to " << handOffs[i].time << " with no seek";
            }
        } else if (i > 0) {
            EXPECT_GE(handOffs[i].time, handOffs[i - 1].time) << "back without a jump";
        }
    }
    EXPECT_TRUE(!handOffs.empty() && handOffs.front().jump);
    EXPECT_EQ(unexplained, 0);
    for (std::size_t s = 0; s < seeks.size(); ++s) {
        EXPECT_EQ(jumpsAfter[s], 1) << "seek " << s;
    }
    if (std::getenv("IMMERSA_SCENARIO_DUMP") != nullptr) {
        for (const HandOff& h : handOffs) {
            std::printf("%.3f %.3f%s\n", h.wall - windows.front().from, h.time,
                        h.jump ? " jump" : "");
        }
        for (double s : seeks)
            std::printf("seek at %.3f\n", s - windows.front().from);
    }
}

}  // namespace immersa::test

// Two rooms `immersa room play --subscribe` and `immersa follow --publish` on a real mpv, all on
// loopback through a real mosquitto: every room's E1.31 universe shows the follower's media time
// within 10 ms through play, a room joining late, pause, a seek each way and the end.
#include "RoomSyncRig.h"

#include "FrameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace immersa::test {
namespace {

using tool::Json;

constexpr double kSkewSeconds = 0.010;

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The median of (shown media time - arrival) over the packets since from: while playing at
// speed 1, how far ahead of the monotonic clock the room's media time runs.
double medianLead(const E131Capture& capture, double from) {
    std::vector<double> leads;
    for (const E131Capture::Packet& packet : capture.since(from)) {
        const double shown = shownTime(packet.slots);
        if (!std::isnan(shown)) {
            leads.push_back(shown - packet.at);
        }
    }
    if (leads.size() < 20) {
        ADD_FAILURE() << "only " << leads.size() << " readable packets";
        return std::nan("");
    }
    std::nth_element(leads.begin(), leads.begin() + leads.size() / 2, leads.end());
    return leads[leads.size() / 2];
}

class ShowSyncTest : public ::testing::Test {
  protected:
    // Every room runs as far ahead as the follower's own room, over the last window seconds.
    void expectInStep(double window, const char* phase) {
        const double from = room::FrameLoop::now() - window;
        const auto& captures = rig.captures();
        const double follower = medianLead(*captures[0], from);
        for (std::size_t i = 1; i < captures.size(); ++i) {
            EXPECT_NEAR(medianLead(*captures[i], from), follower, kSkewSeconds)
                << phase << ": room " << i;
        }
    }
    // Every room holds the follower's media time.
    void expectHeldTogether(const char* phase) {
        const auto& captures = rig.captures();
        const double follower = shownTime(captures[0]->last().slots);
        ASSERT_FALSE(std::isnan(follower)) << phase;
        for (std::size_t i = 1; i < captures.size(); ++i) {
            EXPECT_NEAR(shownTime(captures[i]->last().slots), follower, kSkewSeconds)
                << phase << ": room " << i;
        }
    }

    RoomSyncRig rig{14.0, 1};
};

TEST_F(ShowSyncTest, RoomsShowTheFollowersTimeThroughPlayPauseSeeksAndTheEnd) {
    MpvPlayer& mpv = rig.mpv();
    mpv.command(Json::array({"seek", 1.0, "absolute"}));
    mpv.command(Json::array({"set_property", "pause", false}));
    sleepSeconds(1.5);
    rig.addRoom();  // joins late: it lands at the current position
    sleepSeconds(1.5);
    expectInStep(1.0, "playing");

    mpv.command(Json::array({"set_property", "pause", true}));
    sleepSeconds(0.6);
    expectHeldTogether("paused");
    const double held = shownTime(rig.captures()[1]->last().slots);
    sleepSeconds(0.3);
    EXPECT_NEAR(shownTime(rig.captures()[1]->last().slots), held, 1e-9) << "a pause holds";

    mpv.command(Json::array({"seek", 8.0, "absolute"}));  // forward, while paused
    sleepSeconds(0.6);
    expectHeldTogether("seeked forward");
    // The engine runs on a tenth past the last distinct tick before it holds: 8.1.
    EXPECT_NEAR(shownTime(rig.captures()[1]->last().slots), 8.1, kSkewSeconds);
    mpv.command(Json::array({"set_property", "pause", false}));
    sleepSeconds(1.5);
    expectInStep(1.0, "playing after the seek forward");

    mpv.command(Json::array({"seek", 3.0, "absolute"}));  // backwards, while playing
    sleepSeconds(1.5);
    expectInStep(1.0, "playing after the seek back");

    mpv.command(Json::array({"seek", 12.5, "absolute"}));
    ASSERT_TRUE(mpv.waitForExit(10000)) << "mpv did not reach the end";
    sleepSeconds(0.5);
    const Slots dark{};
    for (std::size_t i = 0; i < rig.captures().size(); ++i) {
        EXPECT_EQ(rig.captures()[i]->last().slots, dark) << "after the end: room " << i;
    }
}

TEST_F(ShowSyncTest, AfterTheBrokerCameBackTheRoomsAreInStepAgain) {
    MpvPlayer& mpv = rig.mpv();
    mpv.command(Json::array({"set_property", "pause", false}));
    sleepSeconds(1.0);
    rig.stopBroker();
    sleepSeconds(1.0);
    rig.startBroker();
    // Publisher and rooms reconnect within their back-off (at most 2 s after an outage of 1 s).
    sleepSeconds(3.5);
    expectInStep(1.0, "after the broker came back");
}

}  // namespace
}  // namespace immersa::test

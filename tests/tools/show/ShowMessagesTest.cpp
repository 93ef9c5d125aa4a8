// The show's messages and a room's clock of them: the payloads round trip and refuse what is
// not theirs; the clock maps the sender's time through the smallest delay seen, holds a pause,
// takes a seek backwards, and lands a room that joins late on the current position.
#include "show/ShowClock.h"
#include "show/ShowMessages.h"
#include "show/ShowPublisher.h"

#include <gtest/gtest.h>

namespace immersa::tool {
namespace {

TEST(ShowMessagesTest, PayloadsRoundTripAndRefuseWhatIsNotTheirs) {
    const ShowClockMessage clock{1766740000.125, 12.5, true, 1.5, true, false};
    ShowClockMessage read;
    std::string problem;
    ASSERT_TRUE(readClockPayload(clockPayload(clock), read, problem)) << problem;
    EXPECT_EQ(read.sent, clock.sent);
    EXPECT_EQ(read.time, clock.time);
    EXPECT_EQ(read.playing, clock.playing);
    EXPECT_EQ(read.speed, clock.speed);
    EXPECT_EQ(read.jump, clock.jump);
    EXPECT_EQ(read.on, clock.on);
    for (const char* bad : {"", "[]", R"({"sent": 1, "time": 2, "playing": true, "speed": 0,
                                          "jump": false, "on": true})",
                            R"({"sent": "1", "time": 2, "playing": true, "speed": 1,
                                "jump": false, "on": true})",
                            R"({"sent": 1, "time": 2, "speed": 1, "jump": false, "on": true})"}) {
        EXPECT_FALSE(readClockPayload(bad, read, problem)) << bad;
    }

    ShowDescription description;
    description.content = "<sedl:SEM/>";
    ShowDescription back;
    ASSERT_TRUE(readDescriptionPayload(descriptionPayload(description), back, problem));
    EXPECT_EQ(back.content, description.content);
    description = {};
    description.url = "http://media.example.org/master/";
    description.name = "action";
    description.listMode = true;
    ASSERT_TRUE(readDescriptionPayload(descriptionPayload(description), back, problem));
    EXPECT_EQ(back.url, description.url);
    EXPECT_EQ(back.name, "action");
    EXPECT_TRUE(back.listMode);
    EXPECT_FALSE(readDescriptionPayload("{}", back, problem));
    EXPECT_FALSE(readDescriptionPayload(R"({"path": 3})", back, problem));
}

TEST(ShowMessagesTest, AShowAddressNeedsABrokerAndATopic) {
    ShowAddress address;
    std::string problem;
    ASSERT_TRUE(readShowAddress("mqtt://127.0.0.1:1884/cinema/hall-2", address, problem));
    EXPECT_EQ(address.broker, "mqtt://127.0.0.1:1884");
    EXPECT_EQ(address.topic, "cinema/hall-2");
    for (const char* bad : {"mqtt://127.0.0.1", "mqtt://127.0.0.1/", "http://h/show",
                            "mqtt://h/show/#", "mqtt://h:99999/show"}) {
        EXPECT_FALSE(readShowAddress(bad, address, problem)) << bad;
        EXPECT_NE(problem.find(bad), std::string::npos) << problem;
    }
}

// The sender's wall clock runs 1000 s ahead of this machine's monotonic clock; messages take
// 2 to 40 ms.
constexpr double kAhead = 1000.0;

ShowClockMessage playingAt(double time, double sentLocal) {
    return {sentLocal + kAhead, time, true, 1.0, false, true};
}

TEST(ShowClockTest, TheSmallestDelayMapsTheSendersTimeWhateverEachMessageTook) {
    ShowClock clock;
    EXPECT_NEAR(clock.receive(playingAt(10.0, 100.0), 100.040), 100.040, 1e-9);
    // A quick one: the offset is its 2 ms from now on.
    EXPECT_NEAR(clock.receive(playingAt(10.08, 100.08), 100.082), 100.082, 1e-9);
    // Slow ones: their own delay is ignored.
    EXPECT_NEAR(clock.receive(playingAt(10.16, 100.16), 100.190), 100.162, 1e-9);
    EXPECT_NEAR(clock.receive(playingAt(10.24, 100.24), 100.270), 100.242, 1e-9);
}

TEST(ShowClockTest, ARoomJoiningLateTakesTheLiveMessagesOverTheRetainedOne) {
    ShowClock clock;
    // The retained message from a minute ago first: taken as if sent now, until live ones come.
    EXPECT_NEAR(clock.receive(playingAt(30.0, 40.0), 100.0), 100.0, 1e-9);
    EXPECT_NEAR(clock.receive(playingAt(90.0, 100.0), 100.003), 100.003, 1e-9);
    EXPECT_NEAR(clock.localTime(40.0 + kAhead), 40.003, 1e-9);
}

TEST(ShowClockTest, TheOffsetFollowsAClockStepOnceTheWindowHasPassed) {
    ShowClock clock;
    clock.receive(playingAt(1.0, 10.0), 10.001);
    // The sender's clock steps 5 s back (an NTP correction): its messages look 5 s late, and the
    // old offset holds until it leaves the window.
    clock.receive(playingAt(2.0, 11.0 - 5.0), 11.001);
    EXPECT_NEAR(clock.localTime(6.0 + kAhead), 6.001, 1e-9);
    const double later = 11.0 + ShowClock::kOffsetWindowSeconds;
    EXPECT_NEAR(clock.receive(playingAt(3.0, later - 5.0), later + 0.001), later + 0.001, 1e-9);
}

TEST(ShowClockTest, DispatchTimeRoundsToTheTenthAsTheLibraryDoes) {
    EXPECT_DOUBLE_EQ(dispatchTime(1.25), 1.3);
    EXPECT_DOUBLE_EQ(dispatchTime(8.04), 8.0);
    EXPECT_DOUBLE_EQ(dispatchTime(-0.05), -0.1);
}

}  // namespace
}  // namespace immersa::tool

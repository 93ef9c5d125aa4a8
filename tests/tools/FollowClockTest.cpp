// The follower's media clock with a clock of the test's own: what it hands on between mpv's
// reports, around pauses, speed changes, jitter and seeks.
#include "players/MediaClock.h"

#include <gtest/gtest.h>

namespace {

using immersa::tool::MediaClock;

// A clock that mpv has told: playing at 1.0 s, reported at the clock's 10.0 s; read once.
MediaClock playingAtOneSecond() {
    MediaClock clock;
    clock.reportPosition(1.0, 10.0);
    clock.read(10.0);
    return clock;
}

TEST(FollowClock, RunsOnBetweenReportsOnlyShortlyPastTheLastOne) {
    struct Case {
        double framesPerSecond;
        double readAt;
        double expected;
    };
    const Case cases[] = {
        {25, 10.03, 1.03},  // between two frames
        {25, 10.5, 1.1},    // mpv stalls: a tenth past the report, no more
        {2, 10.5, 1.5},     // two frames a second: one and a half frames of run-on
        {2, 11.0, 1.75},
    };
    for (const Case& c : cases) {
        MediaClock clock = playingAtOneSecond();
        clock.reportFrameRate(c.framesPerSecond);
        const MediaClock::Reading reading = clock.read(c.readAt);
        EXPECT_NEAR(reading.time, c.expected, 1e-9) << c.framesPerSecond << " fps at " << c.readAt;
        EXPECT_FALSE(reading.jump);
    }
}

TEST(FollowClock, JitterNeverTakesTheTimeBack) {
    MediaClock clock = playingAtOneSecond();
    EXPECT_NEAR(clock.read(10.04).time, 1.04, 1e-9);
    clock.reportPosition(1.0397, 10.04);  // the next frame, reported a little early
    const MediaClock::Reading reading = clock.read(10.04);
    EXPECT_NEAR(reading.time, 1.04, 1e-9);
    EXPECT_FALSE(reading.jump);
    clock.reportPosition(0.9, 10.05);  // far enough back to be a step, not far enough for a seek
    EXPECT_NEAR(clock.read(10.05).time, 1.04, 1e-9);
    EXPECT_FALSE(clock.read(10.06).jump);
}

TEST(FollowClock, DoubleSpeedDoublesTheRunOn) {
    MediaClock clock = playingAtOneSecond();
    clock.reportSpeed(2.0, 10.02);
    EXPECT_NEAR(clock.read(10.04).time, 1.06, 1e-9);  // 0.02 s at 1x, then 0.02 s at 2x
    clock.reportPosition(1.08, 10.05);
    EXPECT_NEAR(clock.read(10.07).time, 1.12, 1e-9);
}

TEST(FollowClock, APauseHoldsTheTimeUntilPlaybackGoesOn) {
    MediaClock clock = playingAtOneSecond();
    EXPECT_NEAR(clock.read(10.03).time, 1.03, 1e-9);
    clock.reportPause(true, 10.03);
    EXPECT_NEAR(clock.read(12.0).time, 1.03, 1e-9);  // mpv shows 1.0; the room stays as it is
    clock.reportPause(false, 15.0);
    EXPECT_NEAR(clock.read(15.02).time, 1.03, 1e-9);
    EXPECT_NEAR(clock.read(15.05).time, 1.05, 1e-9);
    clock.reportIdle(true, 15.05);  // buffering: no run-on either
    EXPECT_NEAR(clock.read(16.0).time, 1.05, 1e-9);
}

TEST(FollowClock, ASeekIsHandedOnOnceWhereItLands) {
    struct Case {
        double target;
        double landing;
    };
    for (const Case& c : {Case{5.0, 5.02}, Case{0.3, 0.32}}) {
        MediaClock clock = playingAtOneSecond();
        clock.reportSeekStarted();
        clock.reportPosition(c.target, 10.1);
        const MediaClock::Reading during = clock.read(10.1);
        EXPECT_NEAR(during.time, 1.0, 1e-9) << "nothing new before playback restarts";
        EXPECT_FALSE(during.jump);
        clock.reportPlaybackRestart(10.12);
        clock.reportPosition(c.landing, 10.12);
        const MediaClock::Reading landed = clock.read(10.12);
        EXPECT_NEAR(landed.time, c.landing, 1e-9);
        EXPECT_TRUE(landed.jump) << c.target;
        const MediaClock::Reading after = clock.read(10.13);
        EXPECT_NEAR(after.time, c.landing + 0.01, 1e-9);
        EXPECT_FALSE(after.jump);
    }
}

TEST(FollowClock, AJumpOfMoreThanAQuarterSecondCountsAsASeekWithoutMpvSayingSo) {
    const double reports[] = {1.4, 0.7};
    for (const double report : reports) {
        MediaClock clock = playingAtOneSecond();
        clock.reportPosition(report, 10.02);
        const MediaClock::Reading reading = clock.read(10.02);
        EXPECT_TRUE(reading.jump) << report;
        EXPECT_NEAR(reading.time, report, 1e-9);
    }
}

TEST(FollowClock, TheFirstPositionAndEachNewFileAreJumps) {
    MediaClock clock;
    EXPECT_FALSE(clock.hasPosition());
    clock.reportPosition(3.0, 1.0);
    EXPECT_TRUE(clock.read(1.0).jump);
    EXPECT_FALSE(clock.read(1.01).jump);
    clock.reportPositionUnknown();  // the file ended
    EXPECT_FALSE(clock.hasPosition());
    clock.reportNewFile();
    clock.reportPosition(0.0, 2.0);
    const MediaClock::Reading reading = clock.read(2.0);
    EXPECT_TRUE(reading.jump);
    EXPECT_EQ(reading.time, 0.0);
}

// A player whose position moves only every half second (VLC's web interface): the time runs on
// between its reports at the speed, and a report half a second on at double speed is no seek.
TEST(FollowClock, ACoarsePlayersTimeRunsOnForItsUpdatePeriodAtTheSpeed) {
    MediaClock clock;
    clock.setUpdatePeriod(0.5);
    clock.reportPosition(1.0, 10.0);
    clock.read(10.0);
    EXPECT_NEAR(clock.read(10.4).time, 1.4, 1e-9);
    EXPECT_NEAR(clock.read(11.0).time, 1.5, 1e-9) << "a stalled player holds after its period";
    clock.reportPosition(2.0, 11.0);
    clock.reportSpeed(2.0, 11.0);
    EXPECT_NEAR(clock.read(11.45).time, 2.9, 1e-9);
    clock.reportPosition(2.95, 11.48);  // its next move, a little behind the time run on
    const MediaClock::Reading reading = clock.read(11.5);
    EXPECT_FALSE(reading.jump);
    EXPECT_NEAR(reading.time, 2.99, 1e-9);
}

// A player that reports whole seconds, late by up to its update period (VLC's remote control):
// the clock keeps the phase it runs on while the seconds agree, and moves into a second that
// disagrees; where playback restarted is exact.
TEST(FollowClock, WholeSecondsConfirmTheTimeRunOnOrMoveIt) {
    struct Case {
        double reportedAt;
        double second;
        double expected;  // read just after
        bool jump;
    };
    const Case cases[] = {
        {11.2, 2.0, 2.2, false},  // crossed 2 a while ago, seen late: agrees, the phase stays
        {10.9, 2.0, 2.0, false},  // 2 already: a little behind, moves up to the second's start
        {10.5, 5.0, 5.0, true},   // far from any second the time could be in: a seek
    };
    for (const Case& c : cases) {
        MediaClock clock;
        clock.setUpdatePeriod(0.5);
        clock.setPositionStep(1.0);
        clock.reportPosition(1.0, 10.0, true);
        clock.read(10.0);
        clock.reportPosition(c.second, c.reportedAt);
        const MediaClock::Reading reading = clock.read(c.reportedAt);
        EXPECT_NEAR(reading.time, c.expected, 1e-9) << c.second << " at " << c.reportedAt;
        EXPECT_EQ(reading.jump, c.jump) << c.second << " at " << c.reportedAt;
    }
    // a seek back within the second the time is in, told exactly
    MediaClock clock;
    clock.setUpdatePeriod(0.5);
    clock.setPositionStep(1.0);
    clock.reportPosition(16.0, 10.0, true);
    clock.read(10.0);
    EXPECT_NEAR(clock.read(10.8).time, 16.8, 1e-9);
    clock.reportPosition(16.0, 10.8, true);
    const MediaClock::Reading back = clock.read(10.8);
    EXPECT_TRUE(back.jump);
    EXPECT_NEAR(back.time, 16.0, 1e-9);
}

}  // namespace

// The playback tick: which effects are due, the look-back after long steps, the first tick, the
// rewind, and what a tick answers.
#include "DriverFixture.h"

namespace glowpane::test {
namespace {

class PlaybackTick : public DriverFixture {};

const Attributes kWind40 = {{"activate", "true"}, {"intensity-value", "40"}};

TEST_F(PlaybackTick, AnEffectIsHandedOnAtItsTickAndShowsFromThatTickOn) {
    EffectEntry* wind = add(EffectKind::Wind, 1.0, kWind40);
    handOver();
    for (int tenth = 0; tenth <= 15; ++tenth) {
        const double time = tenth / 10.0;
        driver->playEffectAtTime(time);
        EXPECT_EQ(sideFill(), tenth < 10 ? 0.0f : 0.4f) << time;
        EXPECT_EQ(paintState().sideGauges[1].fill.load(), sideFill());
    }
    EXPECT_EQ(wind->lastPlayed, 1.0);
}

TEST_F(PlaybackTick, AfterALongStepTheLookBackGrowsToAtMostThreeTenths) {
    EffectEntry* wind = add(EffectKind::Wind, 1.0, kWind40);
    handOver();
    driver->playEffectAtTime(0.5);
    driver->playEffectAtTime(1.2);  // a step of 0.7: the look-back is 0.3, and 0.9 <= 1.0 <= 1.2
    EXPECT_EQ(wind->lastPlayed, 1.2);
    EXPECT_EQ(sideFill(), 0.4f);
}

TEST_F(PlaybackTick, AnEffectFurtherBehindThanTheLookBackIsSkippedForGood) {
    EffectEntry* wind = add(EffectKind::Wind, 1.0, kWind40);
    handOver();
    driver->playEffectAtTime(0.5);
    driver->playEffectAtTime(1.4);  // 1.4 - 0.3 = 1.1 > 1.0
    tickThrough(1.5, 3.0);
    EXPECT_EQ(wind->lastPlayed, -1.0);
    EXPECT_EQ(sideFill(), 0.0f);
}

TEST_F(PlaybackTick, AnEffectAtZeroGoesAtTheFirstTickWhereverItIs) {
    EffectEntry* first = add(EffectKind::Wind, 0.0, kWind40);
    handOver();
    EXPECT_TRUE(driver->playEffectAtTime(30.0));
    EXPECT_EQ(first->lastPlayed, 30.0);

    // once the driver has ticked, an effect at 0 waits for its time like any other
    EffectEntry* later = add(EffectKind::Wind, 0.0, kWind40);
    handOver();
    EXPECT_FALSE(driver->playEffectAtTime(31.0));
    EXPECT_EQ(later->lastPlayed, -1.0);
    driver->playEffectAtTime(0.0);  // a rewind to 0
    EXPECT_EQ(later->lastPlayed, 0.0);
}

TEST_F(PlaybackTick, ARewindHandsOnAgainWhatWasHandedOnAfterIt) {
    EffectEntry* early = add(EffectKind::Wind, 1.0, kWind40);
    EffectEntry* late =
        add(EffectKind::Vibration, 4.0, {{"activate", "true"}, {"intensity-value", "10"}});
    handOver();
    tickThrough(0.0, 5.0);
    EXPECT_EQ(late->lastPlayed, 4.0);
    driver->playEffectAtTime(2.0);
    EXPECT_EQ(late->lastPlayed, -1.0);  // handed on after 2.0: due again
    EXPECT_EQ(early->lastPlayed, 1.0);  // handed on before: stays
    tickThrough(2.1, 4.0);
    EXPECT_EQ(late->lastPlayed, 4.0);
}

TEST_F(PlaybackTick, AnEffectWithoutTimeIsNeverHandedOn) {
    EffectEntry* untimed = add(EffectKind::Wind, -1.0, kWind40);
    handOver();
    tickThrough(0.0, 2.0);
    EXPECT_EQ(untimed->lastPlayed, -1.0);
}

TEST_F(PlaybackTick, TheTickAnswersWithItsLastPlayedEffectsAnswer) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> kindsAtOne;
        bool answer;
    };
    const Case cases[] = {
        {"nothing due", {}, false},
        {"wind", {EffectKind::Wind}, true},
        {"light is accepted", {EffectKind::Light}, true},
        {"fog is accepted", {EffectKind::Fog}, true},
        {"unknown is refused", {EffectKind::Unknown}, false},
        {"the last one counts", {EffectKind::Wind, EffectKind::Unknown}, false},
        {"the last one counts again", {EffectKind::Unknown, EffectKind::Scent}, true},
        {"a code beyond the known ones", {42}, false},
    };
    for (const Case& c : cases) {
        owned.clear();
        for (std::int32_t kind : c.kindsAtOne) {
            add(kind, 1.0);
        }
        handOver();
        driver->playEffectAtTime(0.9);
        EXPECT_EQ(driver->playEffectAtTime(1.0), c.answer) << c.name;
    }
}

TEST_F(PlaybackTick, ADriverMadeWithAListPlaysThatListBeforeAnySetEffects) {
    add(EffectKind::Wind, 0.5, kWind40);
    add(EffectKind::Light, 1.0);
    add(EffectKind::Vibration, 1.5, {{"activate", "true"}, {"intensity-value", "30"}});
    std::vector<EffectEntry*> list;
    for (const auto& effect : owned) {
        list.push_back(effect.get());
    }
    StdoutCapture quiet;
    debugInterface withList(list);
    withList.window()->waitUntilStarted();
    quiet.text();
    for (int tenth = 0; tenth <= 20; ++tenth) {
        withList.playEffectAtTime(tenth / 10.0);
    }
    for (const auto& effect : owned) {
        EXPECT_EQ(effect->lastPlayed, effect->time);
    }
    EXPECT_EQ(withList.windState().level, 40.0);
    EXPECT_EQ(withList.vibrationState().level, 30.0);
}

TEST_F(PlaybackTick, EachDriverAnnouncesTheModuleOnceAndOnlyTheFirstLooksForADisplay) {
    StdoutCapture second;
    { debugInterface another; }  // the fixture's driver holds the process's window
    EXPECT_EQ(second.text(), "Found handle of the module!\n");

    driver.reset();  // gives the window back
    StdoutCapture third;
    { debugInterface another; }
    EXPECT_EQ(third.text(),
              "Found handle of the module!\n"
              "glowpane: no display to show the simulator window on (DISPLAY is not set or no X "
              "server answers); effects are still played, without a window\n");
}

}  // namespace
}  // namespace glowpane::test

// Wind and vibration effects on their gauges: activation, the range check and scaling, fades,
// switching off, durations, and the messages (standard output, no line end).
#include "DriverFixture.h"

namespace glowpane::test {
namespace {

class GaugeEffect : public DriverFixture {
  protected:
    // Plays one effect at tick 1.0 (after a tick at 0.9) and returns what the driver printed.
    std::string playAtOne(std::int32_t kind, Attributes attributes) {
        add(kind, 1.0, std::move(attributes));
        handOver();
        StdoutCapture out;
        driver->playEffectAtTime(0.9);
        driver->playEffectAtTime(1.0);
        return out.text();
    }
};

TEST_F(GaugeEffect, RangeChecksAndScaling) {
    struct Case {
        const char* range;
        const char* value;
        std::string message;
        double level;  // 99 means unchanged from the earlier 99
    };
    const Case cases[] = {
        {"0 200", "50", "", 25.0},
        {"  0   200 ", "50", "", 25.0},  // blanks around and between the pieces
        {"0 200", "200", "", 100.0},     // both ends belong to the range
        {"10 200", "5", "Intensity value is outside of the intensity range! Aborting!", 99.0},
        {"0 200", "250", "Intensity value is outside of the intensity range! Aborting!", 99.0},
        {"100", "50", "Intensity range is not given correctly!", 50.0},
        {"0 50 100", "50", "Intensity range is not given correctly!", 50.0},
        {"0\t100", "50", "Intensity range is not given correctly!", 50.0},  // only blanks separate
        {"-10 0", "-5", "Intensity range is not given correctly!", -5.0},   // a maximum of 0
        {"", "50", "", 50.0},
    };
    for (const Case& c : cases) {
        owned.clear();
        add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"intensity-value", "99"}});
        Attributes attributes = {{"activate", "true"}, {"intensity-value", c.value}};
        if (*c.range != '\0') {
            attributes["intensity-range"] = c.range;
        }
        add(EffectKind::Wind, 1.0, attributes);
        StdoutCapture quiet;
        debugInterface fresh;
        fresh.window()->waitUntilStarted();
        quiet.text();
        fresh.setEffects({owned[0].get(), owned[1].get()});
        fresh.playEffectAtTime(0.0);
        StdoutCapture out;
        fresh.playEffectAtTime(1.0);
        EXPECT_EQ(out.text(), c.message) << c.range << " / " << c.value;
        EXPECT_EQ(fresh.windState().level, c.level) << c.range << " / " << c.value;
    }
}

TEST_F(GaugeEffect, AFadeLongerThanTheDurationDropsTheEffect) {
    EXPECT_EQ(playAtOne(EffectKind::Wind, {{"activate", "true"},
                                           {"intensity-value", "50"},
                                           {"fade", "2.0"},
                                           {"duration", "1.0"}}),
              "Fade cannot be bigger than the duration of effect! Aborting!");
    EXPECT_EQ(driver->windState().level, 0.0);
    EXPECT_FALSE(driver->windState().ramping);
}

TEST_F(GaugeEffect, AFadeWithoutDurationIsApplied) {
    EXPECT_EQ(playAtOne(EffectKind::Wind, {{"activate", "true"},
                                           {"intensity-value", "50"},
                                           {"fade", "1.0"},
                                           {"duration", "0.0"}}),
              "");
    EXPECT_TRUE(driver->windState().ramping);
}

TEST_F(GaugeEffect, MessagesRunTogetherWithoutLineEnds) {
    add(EffectKind::Wind, 1.0,
        {{"activate", "true"}, {"intensity-value", "5"}, {"intensity-range", "9"}});
    add(EffectKind::Vibration, 1.0,
        {{"activate", "true"}, {"intensity-value", "500"}, {"intensity-range", "0 100"}});
    handOver();
    StdoutCapture out;
    driver->playEffectAtTime(1.0);
    EXPECT_EQ(out.text(),
              "Intensity range is not given correctly!"
              "Intensity value is outside of the intensity range! Aborting!");
}

TEST_F(GaugeEffect, AFadeRampsFromThePreviousTargetInEqualStepsAndStays) {
    add(EffectKind::Vibration, 0.0, {{"activate", "true"}, {"intensity-value", "20"}});
    add(EffectKind::Vibration, 1.0,
        {{"activate", "true"}, {"intensity-value", "80"}, {"fade", "1.0"}});
    handOver();
    tickThrough(0.0, 0.9);
    EXPECT_EQ(driver->vibrationState().level, 20.0);
    std::vector<double> levels;
    for (int tenth = 10; tenth <= 25; ++tenth) {
        driver->playEffectAtTime(tenth / 10.0);
        levels.push_back(driver->vibrationState().level);
    }
    const std::vector<double> expected = {20, 26, 32, 38, 44, 50, 56, 62,
                                          68, 74, 80, 80, 80, 80, 80, 80};
    ASSERT_EQ(levels.size(), expected.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_NEAR(levels[i], expected[i], 1e-4) << "tick " << 1.0 + i / 10.0;
    }
    EXPECT_FLOAT_EQ(bottomFill(), 0.8f);
}

TEST_F(GaugeEffect, SwitchingOffNeedsALocationAndAFadeAfterItStartsFromThePreviousTarget) {
    add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"intensity-value", "60"}});
    add(EffectKind::Wind, 1.0, {{"activate", "false"}});
    add(EffectKind::Wind, 2.0, {{"activate", "false"}, {"location", "anywhere"}});
    add(EffectKind::Wind, 3.0, {{"activate", "true"}, {"intensity-value", "100"}, {"fade", "2.0"}});
    add(EffectKind::Wind, 6.0, {{"activate", "maybe"}, {"intensity-value", "5"}});
    handOver();
    tickThrough(0.0, 1.0);
    EXPECT_EQ(driver->windState().level, 60.0);  // no location: unchanged
    tickThrough(1.1, 2.0);
    EXPECT_EQ(driver->windState().level, 0.0);
    driver->playEffectAtTime(3.0);
    EXPECT_EQ(driver->windState().level, 60.0);  // the ramp starts at the previous target
    tickThrough(3.1, 4.0);
    EXPECT_NEAR(driver->windState().level, 80.0, 1e-4);
    tickThrough(4.1, 6.5);
    EXPECT_NEAR(driver->windState().level, 100.0, 1e-4);  // "maybe" changes nothing
}

TEST_F(GaugeEffect, ADurationEndsTheEffectAtTheFirstTickAtOrAfterItsEnd) {
    struct Case {
        const char* name;
        double start;
        Attributes attributes;
        double endsAt;  // 0: never
    };
    const Attributes on = {{"activate", "true"}, {"intensity-value", "60"}};
    const auto with = [&on](Attributes more) {
        more.insert(on.begin(), on.end());
        return more;
    };
    const Case cases[] = {
        {"without fade", 1.0, with({{"duration", "2.0"}}), 3.0},
        {"with fade", 1.0, with({{"fade", "1.0"}, {"duration", "1.5"}}), 2.5},
        {"duration 0 keeps the level", 1.0, on, 0.0},
        // 1.1 + 0.2 is a little more than 1.3 in binary; the tick at 1.3 still ends it
        {"tenths that do not add up exactly", 1.1, with({{"duration", "0.2"}}), 1.3},
    };
    for (const Case& c : cases) {
        owned.clear();
        StdoutCapture quiet;
        debugInterface fresh;
        fresh.window()->waitUntilStarted();
        quiet.text();
        add(EffectKind::Wind, c.start, c.attributes);
        fresh.setEffects({owned[0].get()});
        double fellToZeroAt = 0.0;
        for (int tenth = 0; tenth <= 60; ++tenth) {
            const double time = tenth / 10.0;
            const double before = fresh.windState().level;
            fresh.playEffectAtTime(time);
            if (before > 0.0 && fresh.windState().level == 0.0 && fellToZeroAt == 0.0) {
                fellToZeroAt = time;
            }
        }
        EXPECT_DOUBLE_EQ(fellToZeroAt, c.endsAt) << c.name;
        if (c.endsAt == 0.0) {
            EXPECT_EQ(fresh.windState().level, 60.0) << c.name;
        }
    }
}

TEST_F(GaugeEffect, ALaterEffectReplacesTheDurationOfAnEarlierOne) {
    add(EffectKind::Wind, 1.0,
        {{"activate", "true"}, {"intensity-value", "60"}, {"duration", "1.0"}});
    add(EffectKind::Wind, 1.5, {{"activate", "true"}, {"intensity-value", "30"}});
    handOver();
    tickThrough(0.0, 4.0);
    EXPECT_EQ(driver->windState().level, 30.0);  // the second effect has no end
}

}  // namespace
}  // namespace glowpane::test

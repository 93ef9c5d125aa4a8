// The flash rule as the audit applies it: the verdict on every pattern of the table, the
// windows' times and lights, the room seen together, and the colour measures it rests on.
#include "FlashAuditor.h"
#include "FlashPatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace room {
namespace {

using testing::FlashPattern;

std::set<FlashKind> kindsFound(const FlashAuditor& auditor) {
    std::set<FlashKind> kinds;
    for (const HazardWindow& window : auditor.windows()) {
        kinds.insert(window.kind);
    }
    return kinds;
}

class FlashAuditTable : public ::testing::TestWithParam<FlashPattern> {};

TEST_P(FlashAuditTable, ReportsExactlyTheReadingsThatFindThePatternHazardous) {
    const FlashPattern& pattern = GetParam();
    FlashAuditor auditor(1, false);
    for (std::size_t i = 0; i < pattern.frames.size(); ++i) {
        auditor.add(pattern.time(i), &pattern.frames[i], 1);
    }
    EXPECT_EQ(kindsFound(auditor), pattern.hazards);
    EXPECT_EQ(auditor.hazardous(), !pattern.hazards.empty());
    for (const HazardWindow& window : auditor.windows()) {
        EXPECT_EQ(window.light, 0u);
        EXPECT_LT(window.start, window.end);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, FlashAuditTable, ::testing::ValuesIn(testing::flashPatterns()),
                         [](const auto& info) { return info.param.name; });

TEST(FlashAudit, WindowRunsFromTheFirstTransitionToTheLastThatCompletesOne) {
    // A 5 Hz black and white square wave for two seconds at 30 fps: a transition every 0.1 s
    // from 0.1 s on, the last at 2.0 s (back to black for the steady end).
    FlashAuditor auditor(1, false);
    for (int i = 0; i <= 90; ++i) {
        const bool white = i < 60 && (i / 3) % 2 == 1;
        const Rgb8 colour = white ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};
        auditor.add(i / 30.0, &colour, 1);
    }
    const auto windows = auditor.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].kind, FlashKind::General);
    EXPECT_NEAR(windows[0].start, 0.1, 1e-9);
    EXPECT_NEAR(windows[0].end, 2.0, 1e-9);
}

TEST(FlashAudit, SeparateBurstsGiveSeparateWindows) {
    // Two bursts of eight one-frame transitions, three seconds apart.
    FlashAuditor auditor(1, false);
    for (int i = 0; i < 150; ++i) {
        const int inBurst = i % 90;
        const bool white = inBurst >= 10 && inBurst < 18 && inBurst % 2 == 0;
        const Rgb8 colour = white ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};
        auditor.add(i / 30.0, &colour, 1);
    }
    const auto windows = auditor.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NEAR(windows[1].start - windows[0].start, 3.0, 1e-9);
}

TEST(FlashAudit, JudgesTheRoomAsTheMeanOfItsLights) {
    // Light 0 flashes three times, then light 1 three times: six transitions each, twelve in
    // 0.4 s for the room seen together.
    FlashAuditor auditor(2, true);
    for (int i = 0; i < 60; ++i) {
        Rgb8 lights[2] = {};
        const int which = i < 16 ? 0 : 1;
        const int offset = i - (which == 0 ? 10 : 16);
        if (offset >= 0 && offset < 6 && offset % 2 == 0) {
            lights[which] = Rgb8{255, 255, 255};
        }
        auditor.add(i / 30.0, lights, 2);
    }
    const auto windows = auditor.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].light, HazardWindow::kRoom);
    EXPECT_EQ(windows[0].kind, FlashKind::General);
}

TEST(FlashAudit, LightsFlashingInOppositePhaseLeaveTheRoomSteady) {
    FlashAuditor auditor(2, true);
    for (int i = 0; i < 60; ++i) {
        const Rgb8 on{255, 255, 255};
        const Rgb8 off{0, 0, 0};
        const Rgb8 lights[2] = {i % 6 < 3 ? on : off, i % 6 < 3 ? off : on};
        auditor.add(i / 30.0, lights, 2);
    }
    std::set<std::size_t> flashing;
    for (const HazardWindow& window : auditor.windows()) {
        flashing.insert(window.light);
    }
    EXPECT_EQ(flashing, (std::set<std::size_t>{0, 1}));
}

TEST(FlashAudit, TakesBadTimesAndChangingLightCounts) {
    FlashAuditor auditor(2, true);
    const Rgb8 white[3] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    const Rgb8 black[3] = {};
    auditor.add(std::nan(""), white, 2);
    auditor.add(-5.0, black, 2);
    auditor.add(0.1, nullptr, 0);
    for (int i = 0; i < 30; ++i) {
        auditor.add(1.0 + i / 30.0, i % 2 ? white : black, 3);
    }
    std::set<std::size_t> flashing;
    for (const HazardWindow& window : auditor.windows()) {
        flashing.insert(window.light);
    }
    EXPECT_EQ(flashing, (std::set<std::size_t>{0, 1, 2, HazardWindow::kRoom}));
}

TEST(FlashAudit, ALightAddedToTheRoomStartsWithoutHistory) {
    // Six transitions on the only light (and so on the room), then a second light comes on: it
    // is a new light, not the room's mean, and one change of its own completes nothing.
    FlashAuditor auditor(1, true);
    const Rgb8 white{255, 255, 255};
    const Rgb8 black{0, 0, 0};
    for (int i = 0; i <= 6; ++i) {
        const Rgb8 colour = i % 2 ? white : black;
        auditor.add(i / 30.0, &colour, 1);
    }
    const Rgb8 grown[2] = {black, white};
    auditor.add(7 / 30.0, grown, 2);
    const Rgb8 dark[2] = {black, black};
    auditor.add(8 / 30.0, dark, 2);
    EXPECT_TRUE(auditor.windows().empty());
}

struct LuminanceCase {
    Rgb8 colour;
    double luminance;
};

TEST(FlashAudit, RelativeLuminanceFollowsTheSrgbDefinition) {
    const LuminanceCase cases[] = {
        {{0, 0, 0}, 0.0},
        {{255, 255, 255}, 1.0},
        {{255, 0, 0}, 0.2126},
        {{0, 255, 0}, 0.7152},
        {{0, 0, 255}, 0.0722},
        {{10, 10, 10}, 10.0 / 255.0 / 12.92},                           // the linear segment
        {{11, 11, 11}, std::pow((11.0 / 255.0 + 0.055) / 1.055, 2.4)},  // just past it
        {{128, 128, 128}, 0.2158605},
    };
    for (const LuminanceCase& c : cases) {
        EXPECT_NEAR(measure(c.colour).luminance, c.luminance, 1e-6)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }
}

TEST(FlashAudit, ChromaticityOfRedAndOfBlack) {
    const ColourMeasure red = measure(Rgb8{255, 0, 0});
    EXPECT_NEAR(red.u, 0.4507, 1e-3);
    EXPECT_NEAR(red.v, 0.5229, 1e-3);
    EXPECT_DOUBLE_EQ(red.redRatio, 1.0);
    // Black is read at the white point (D65: u' 0.1978, v' 0.4683), so red going dark leaves red.
    const ColourMeasure black = measure(Rgb8{0, 0, 0});
    EXPECT_NEAR(black.u, 0.1978, 1e-3);
    EXPECT_NEAR(black.v, 0.4683, 1e-3);
    EXPECT_DOUBLE_EQ(black.redRatio, 0.0);
}

TEST(FlashAudit, EncodingTowardsAColourNeverOvershoots) {
    for (int from = 0; from < 256; from += 15) {
        for (int to = 0; to < 256; to += 17) {
            const double wanted = 0.3 * linearFromChannel(static_cast<std::uint8_t>(from)) +
                                  0.7 * linearFromChannel(static_cast<std::uint8_t>(to));
            const int code = channelTowards(wanted, static_cast<std::uint8_t>(from));
            EXPECT_LE(std::abs(code - from), std::abs(to - from)) << from << " -> " << to;
            const double got = linearFromChannel(static_cast<std::uint8_t>(code));
            EXPECT_LE(
                std::fabs(got - linearFromChannel(static_cast<std::uint8_t>(from))),
                std::fabs(wanted - linearFromChannel(static_cast<std::uint8_t>(from))) + 1e-12);
        }
    }
    EXPECT_EQ(channelTowards(linearFromChannel(200), 10), 200);
    EXPECT_EQ(channelTowards(linearFromChannel(10), 200), 10);
}

}  // namespace
}  // namespace room

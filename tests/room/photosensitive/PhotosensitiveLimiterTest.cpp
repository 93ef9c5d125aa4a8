// The limiter stage: over the whole pattern table its output, judged by the same rule, is never
// hazardous, and what is below the threshold leaves it bit for bit; where it must act it acts
// late and little (from the frame that would complete a window, desaturating a red flash), and
// it keeps the room seen together as well as each light.
#include "FlashAuditor.h"
#include "FlashPatterns.h"
#include "PhotosensitiveLimiter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace room {
namespace {

using testing::FlashPattern;

std::vector<Rgb8> limited(const FlashPattern& pattern) {
    PhotosensitiveLimiter limiter(1);
    std::vector<Rgb8> out = pattern.frames;
    for (std::size_t i = 0; i < out.size(); ++i) {
        limiter.apply(pattern.time(i), &out[i], 1);
    }
    return out;
}

std::vector<HazardWindow> audit(const FlashPattern& pattern, const std::vector<Rgb8>& frames) {
    FlashAuditor auditor(1, false);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auditor.add(pattern.time(i), &frames[i], 1);
    }
    return auditor.windows();
}

class LimiterTable : public ::testing::TestWithParam<FlashPattern> {};

TEST_P(LimiterTable, OutputIsNeverHazardousAndBelowThresholdPassesUnchanged) {
    const FlashPattern& pattern = GetParam();
    const std::vector<Rgb8> out = limited(pattern);

    EXPECT_TRUE(audit(pattern, out).empty());
    if (pattern.hazards.empty()) {
        EXPECT_EQ(out, pattern.frames);
        return;
    }
    // Nothing changes before the frame that would complete the first hazardous window, and the
    // steady end comes through once the windows have passed.
    const std::size_t first = testing::firstHazardousFrame(pattern);
    ASSERT_LT(first, pattern.frames.size());
    for (std::size_t i = 0; i < first; ++i) {
        ASSERT_EQ(out[i], pattern.frames[i]) << "frame " << i;
    }
    EXPECT_NE(out[first], pattern.frames[first]);
    EXPECT_EQ(out.back(), pattern.frames.back());
}

INSTANTIATE_TEST_SUITE_P(Patterns, LimiterTable, ::testing::ValuesIn(testing::flashPatterns()),
                         [](const auto& info) { return info.param.name; });

TEST(PhotosensitiveLimiter, ActsOnlyUntilTheWindowHasPassed) {
    // Seven one-frame transitions from frame 10 (0.333 s) at 30 fps: only the seventh would
    // complete a window, and from one second after the first the light may change again.
    FlashPattern pattern;
    pattern.fps = 30.0;
    pattern.frames.assign(10, Rgb8{0, 0, 0});
    for (int i = 1; i <= 7; ++i) {
        pattern.frames.push_back(i % 2 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0});
    }
    pattern.frames.insert(pattern.frames.end(), 60, pattern.frames.back());
    const std::vector<Rgb8> out = limited(pattern);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool mayChange = i >= 16 && i < 40;
        if (!mayChange) {
            EXPECT_EQ(out[i], pattern.frames[i]) << "frame " << i;
        }
    }
    EXPECT_NE(out[16], pattern.frames[16]);
}

TEST(PhotosensitiveLimiter, DesaturatesARedFlashAndKeepsItsLuminance) {
    // Saturated red against the grey of its luminance: only the red reading fires.
    FlashPattern pattern;
    pattern.fps = 30.0;
    for (int i = 0; i < 90; ++i) {
        pattern.frames.push_back((i / 3) % 2 ? Rgb8{255, 0, 0} : Rgb8{127, 127, 127});
    }
    const std::vector<Rgb8> out = limited(pattern);
    EXPECT_TRUE(audit(pattern, out).empty());
    int changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == pattern.frames[i]) {
            continue;
        }
        ++changed;
        EXPECT_NEAR(measure(out[i]).luminance, measure(pattern.frames[i]).luminance, 0.01)
            << "frame " << i;
        EXPECT_GT(out[i].r, out[i].g) << "frame " << i << " is still reddish";
    }
    EXPECT_GT(changed, 0);
}

TEST(PhotosensitiveLimiter, KeepsTheRoomSeenTogetherBelowTheThreshold) {
    // Light 0 flashes three times, then light 1 three times: each light is below the threshold,
    // the room's mean is not.
    constexpr double kFps = 30.0;
    std::vector<std::array<Rgb8, 2>> frames;
    for (int i = 0; i < 90; ++i) {
        std::array<Rgb8, 2> lights{};
        const int which = i < 16 ? 0 : 1;
        const int offset = i - (which == 0 ? 10 : 16);
        if (offset >= 0 && offset < 6 && offset % 2 == 0) {
            lights[which] = Rgb8{255, 255, 255};
        }
        frames.push_back(lights);
    }
    PhotosensitiveLimiter limiter(2);
    FlashAuditor auditor(2, true);
    std::size_t firstChanged = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::array<Rgb8, 2> out = frames[i];
        limiter.apply(i / kFps, out.data(), out.size());
        if (out != frames[i] && firstChanged == frames.size()) {
            firstChanged = i;
        }
        auditor.add(i / kFps, out.data(), out.size());
    }
    EXPECT_TRUE(auditor.windows().empty());
    // The room's twelve transitions run one a frame from frame 10: the seventh is frame 16.
    EXPECT_EQ(firstChanged, 16u);
    EXPECT_EQ(limiter.changedFrames() > 0, true);
}

TEST(PhotosensitiveLimiter, ManyLightsEachLimitedOnItsOwn) {
    // Light 0 strobes, light 1 fades slowly, light 2 is steady: only light 0 is touched.
    constexpr double kFps = 44.0;
    PhotosensitiveLimiter limiter(3);
    FlashAuditor auditor(3, true);
    for (int i = 0; i < 176; ++i) {
        const std::uint8_t fade = static_cast<std::uint8_t>(i);
        const std::array<Rgb8, 3> wanted = {(i / 2) % 2 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0},
                                            Rgb8{fade, fade, fade}, Rgb8{40, 80, 120}};
        std::array<Rgb8, 3> out = wanted;
        limiter.apply(i / kFps, out.data(), out.size());
        EXPECT_EQ(out[1], wanted[1]) << "frame " << i;
        EXPECT_EQ(out[2], wanted[2]) << "frame " << i;
        auditor.add(i / kFps, out.data(), out.size());
    }
    EXPECT_TRUE(auditor.windows().empty());
    EXPECT_GT(limiter.changedLights(), 0u);
}

TEST(PhotosensitiveLimiter, RandomRoomsNeverLeaveItHazardous) {
    // Six lights jumping between random colours (saturated reds among them) at random moments,
    // at 30 and 44 fps: whatever rounding to 8 bits does, no light and not the room may be left
    // hazardous. Fixed seeds, so that a failure repeats.
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const double fps = seed % 2 ? 30.0 : 44.0;
        constexpr std::size_t kLights = 6;
        PhotosensitiveLimiter limiter(kLights);
        FlashAuditor auditor(kLights, true);
        std::array<Rgb8, kLights> wanted{};
        for (int frame = 0; frame < 900; ++frame) {
            for (Rgb8& colour : wanted) {
                if (random() % 3 == 0) {
                    const auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
                    colour = random() % 4 == 0
                                 ? Rgb8{byte(), 0, static_cast<std::uint8_t>(byte() / 8)}
                                 : Rgb8{byte(), byte(), byte()};
                }
            }
            std::array<Rgb8, kLights> out = wanted;
            limiter.apply(frame / fps, out.data(), out.size());
            auditor.add(frame / fps, out.data(), out.size());
        }
        EXPECT_TRUE(auditor.windows().empty()) << "seed " << seed;
        EXPECT_GT(limiter.changedLights(), 0u) << "seed " << seed;
    }
}

TEST(PhotosensitiveLimiter, TimesGoingBackOrMissingAreTakenAsTheLast) {
    // A 15 Hz strobe whose clock jumps back every few frames, and once is not a number: judged
    // at the times the limiter took, what it sent is not hazardous.
    PhotosensitiveLimiter limiter(1);
    FlashAuditor auditor(1, false);
    double taken = 0.0;
    for (int i = 0; i < 120; ++i) {
        double time = i / 30.0;
        if (i % 5 == 4) {
            time -= 0.5;
        }
        if (i == 50) {
            time = std::nan("");
        }
        Rgb8 colour = i % 2 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};
        limiter.apply(time, &colour, 1);
        if (std::isfinite(time) && time > taken) {
            taken = time;
        }
        auditor.add(taken, &colour, 1);
    }
    EXPECT_TRUE(auditor.windows().empty());
}

TEST(PhotosensitiveLimiter, AChangedNumberOfLightsKeepsTheHistoryOfThoseThatStay) {
    PhotosensitiveLimiter limiter(1);
    FlashAuditor auditor(1, false);
    for (int i = 0; i < 60; ++i) {
        std::vector<Rgb8> lights(i < 30 ? 1 : 3, i % 2 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0});
        limiter.apply(i / 30.0, lights.data(), lights.size());
        auditor.add(i / 30.0, lights.data(), 1);  // light 0 throughout
    }
    EXPECT_EQ(limiter.lightCount(), 3u);
    EXPECT_TRUE(auditor.windows().empty());
    limiter.apply(3.0, nullptr, 0);
    EXPECT_EQ(limiter.lightCount(), 0u);
}

}  // namespace
}  // namespace room

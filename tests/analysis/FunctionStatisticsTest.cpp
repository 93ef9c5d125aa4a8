// The figures of one intensity function: piece values, average intensity, changes and peak.
#include "analysis/FunctionStatistics.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

TEST(FunctionPiece, HasItsValueWithinItsLimitsAndMinusOneOutside) {
    const FunctionPiece level = constantPiece(0.5, 2, 4);
    const FunctionPiece fade = linearPiece(1.0, 0.0, 2, 4);
    const std::pair<double, double> levelValues[] = {
        {1.9, -1}, {2, 0.5}, {3, 0.5}, {4, 0.5}, {4.1, -1}};
    for (const auto& [time, value] : levelValues) {
        EXPECT_EQ(level.valueAt(time), value) << time;
    }
    const std::pair<double, double> fadeValues[] = {{1.9, -1}, {2, 1}, {3, 0.5}, {4, 0}, {4.1, -1}};
    for (const auto& [time, value] : fadeValues) {
        EXPECT_NEAR(fade.valueAt(time), value, 1e-12) << time;
    }
}

TEST(FunctionStatistics, AverageIntensityIsTheAreaUnderThePiecesOverTheDuration) {
    // 1 under the level, 1 under the falling fade, 1.5 under the rising one from 0.5 to 1
    const IntensityFunction function = {constantPiece(0.5, 2, 4), linearPiece(1.0, 0.0, 4, 6),
                                        linearPiece(0.5, 1.0, 6, 8)};
    EXPECT_NEAR(averageIntensity(function, 10), 0.35, 1e-12);
    EXPECT_EQ(averageIntensity({}, 10), 0.0);
}

TEST(FunctionStatistics, CountsChangesByHowEachPieceFollowsTheLast) {
    struct Case {
        const char* name;
        IntensityFunction function;
        std::uint32_t duration;
        int count;
        double average;
    };
    const Case cases[] = {
        {"no pieces", {}, 10, 0, 0.0},
        {"back to back, a step of a hundredth",
         {constantPiece(0.5, 0, 2), constantPiece(0.51, 2, 4)},
         4,
         2,
         (0.5 + 0.01) / 2},
        {"back to back, the same level",
         {constantPiece(0.5, 0, 2), constantPiece(0.5, 2, 4)},
         4,
         1,
         0.5},
        {"back to back, a step below half a hundredth",
         {constantPiece(0.5, 0, 2), constantPiece(0.504, 2, 4)},
         4,
         1,
         0.5},
        {"back to back, a step down",
         {constantPiece(0.5, 0, 2), constantPiece(0.4, 2, 4)},
         4,
         2,
         (0.5 + 0.1) / 2},
        {"back to back, a step rounds to two decimals",
         {constantPiece(0.5, 0, 2), constantPiece(0.517, 2, 4)},
         4,
         2,
         (0.5 + 0.02) / 2},
        {"gap from silence, then the final drop", {constantPiece(0.5, 2, 4)}, 10, 2, 0.5},
        {"gap after a level: a drop and a rise",
         {constantPiece(0.5, 0, 2), constantPiece(0.8, 3, 4)},
         10,
         4,
         0.65},
        {"the last level ends with the media: no final drop",
         {constantPiece(0.5, 2, 4)},
         4,
         1,
         0.5},
        {"the last level ends after the media: no final drop",
         {constantPiece(0.5, 2, 4)},
         3,
         1,
         0.5},
        {"the last level is 0: no final drop",
         {constantPiece(0.5, 0, 2), constantPiece(0, 2, 4)},
         10,
         2,
         0.5},
        {"a fade counts its whole change, the level it reaches none",
         {linearPiece(0, 1, 0, 2), constantPiece(1, 2, 5)},
         10,
         2,
         1.0},
        {"a fade ends the function: no final drop", {linearPiece(0.2, 0.9, 0, 2)}, 10, 1, 0.7},
        {"a fade after silence", {linearPiece(0, 1, 2, 4)}, 10, 1, 1.0},
        {"a fade after a level and a gap",
         {constantPiece(0.5, 0, 1), linearPiece(0, 1, 2, 4)},
         10,
         3,
         2.0 / 3},
        {"a piece that starts before the last one ended is skipped",
         {linearPiece(0, 1, 0, 4), linearPiece(1, 0.2, 2, 4), constantPiece(0.2, 4, 6)},
         10,
         3,
         2.0 / 3},
    };
    for (const Case& c : cases) {
        const IntensityChanges changes = intensityChanges(c.function, c.duration);
        EXPECT_EQ(changes.count, c.count) << c.name;
        EXPECT_NEAR(changes.average, c.average, 1e-9) << c.name;
    }
}

TEST(FunctionStatistics, PeakIsTheHighestPieceEndAndNeverBelowZero) {
    EXPECT_DOUBLE_EQ(peakIntensity({constantPiece(0.5, 0, 2), linearPiece(0.9, 0.2, 2, 4)}), 0.9);
    EXPECT_DOUBLE_EQ(peakIntensity({linearPiece(0.2, 0.7, 0, 2)}), 0.7);
    EXPECT_EQ(peakIntensity({constantPiece(-0.5, 0, 2)}), 0.0);
    EXPECT_EQ(peakIntensity({}), 0.0);
}

}  // namespace
}  // namespace immersa

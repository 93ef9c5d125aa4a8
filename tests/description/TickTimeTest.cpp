// Tick-to-seconds conversion: the rounding every stored time goes through.
#include "description/TickTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace immersa {
namespace {

TEST(ParseLeadingInteger, ReadsLikeAtolAndSaturates) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"250", 250},
        {"  \t\n42abc", 42},
        {"-7", -7},
        {"+3", 3},
        {"3.9", 3},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseLeadingInteger(text), expected) << '"' << text << '"';
    }
    EXPECT_EQ(parseLeadingInteger(nullptr), 0);
    EXPECT_EQ(parseTimeScale("99999999999"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(parseTimeScale("-99999999999"), std::numeric_limits<std::int32_t>::min());
}

TEST(TicksToTenths, RoundsToATenthWithExactTiesAwayFromZero) {
    struct Case {
        std::int64_t ticks;
        std::int32_t timeScale;
        const char* text;
    };
    const Case cases[] = {
        {250, 100, "2.5"},
        {1000, 100, "10.0"},
        {25, 100, "0.3"},
        {-25, 100, "-0.3"},
        {75, 100, "0.8"},
        {-75, 100, "-0.8"},
        {14, 100, "0.1"},
        {15, 100, "0.1"},
        {1, 4, "0.3"},
        {3, 4, "0.8"},
        {9, 4, "2.3"},
        {1, -4, "-0.3"},
        {900, 90, "10.0"},
        {12, 1, "12.0"},
        {1, 3, "0.3"},
        {2, 3, "0.7"},
        {-1, 100, "-0.0"},
        {999999, 4, "249999.8"},
        {std::numeric_limits<std::int64_t>::max(), 1, "9223372036854775808.0"},
    };
    for (const Case& c : cases) {
        const TenthsOfSecond converted = ticksToTenths(c.ticks, c.timeScale);
        EXPECT_EQ(converted.text, c.text) << c.ticks << "/" << c.timeScale;
        EXPECT_EQ(converted.seconds, std::strtod(c.text, nullptr)) << c.ticks << "/" << c.timeScale;
    }
}

// Beyond 2^40 seconds a tenth is no longer a small part of a double's precision, so rounding
// quotient * 10 in doubles, or formatting with "%.1f" (which rounds ties to even), goes wrong on
// the exact ties that remain representable there (x.25 and x.75 up to 2^51).
TEST(TicksToTenths, ExactTiesAbove2To40SecondsRoundAwayFromZero) {
    struct Case {
        std::int64_t ticks;
        std::int32_t timeScale;
        const char* text;
    };
    constexpr std::int64_t k2To41 = std::int64_t{1} << 41;
    constexpr std::int64_t k2To50 = std::int64_t{1} << 50;
    const Case cases[] = {
        {4 * k2To41 + 1, 4, "2199023255552.3"},      // 2^41 + 0.25: "%.1f" gives .2
        {4 * k2To41 + 3, 4, "2199023255552.8"},      // 2^41 + 0.75
        {-(4 * k2To41 + 1), 4, "-2199023255552.3"},  // and below zero
        {4 * k2To50 + 1, 4, "1125899906842624.3"},   // 2^50 + 0.25: times ten rounds to .2
        {-(4 * k2To50 + 1), 4, "-1125899906842624.3"},
        {2 * k2To50 + 1, 2, "1125899906842624.5"},  // a half is exact, nothing to round
        {10 * k2To41 + 1, 10, "2199023255552.1"},   // not a tie: 0.1 is not exact
    };
    for (const Case& c : cases) {
        const TenthsOfSecond converted = ticksToTenths(c.ticks, c.timeScale);
        EXPECT_EQ(converted.text, c.text) << c.ticks << "/" << c.timeScale;
        EXPECT_EQ(converted.seconds, std::strtod(c.text, nullptr)) << c.ticks << "/" << c.timeScale;
        EXPECT_EQ(ticksToSeconds(c.ticks, c.timeScale), converted.seconds);
    }
}

// The exact binary value of ticks / timeScale rounded at one decimal by reading its full decimal
// expansion, ties away from zero: an oracle that shares no arithmetic with the converter.
std::string referenceTenths(std::int64_t ticks, std::int32_t timeScale) {
    const double quotient = static_cast<double>(ticks) / static_cast<double>(timeScale);
    char digits[1200];
    std::snprintf(digits, sizeof digits, "%.1100f", std::fabs(quotient));  // exact for these values
    std::string text = digits;
    const std::size_t point = text.find('.');
    std::string kept = text.substr(0, point + 2);
    const std::string rest = text.substr(point + 2);
    if (rest[0] >= '5') {
        // add one tenth to the kept digits
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '.') {
                continue;
            }
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        if (i < 0) {
            kept.insert(0, "1");
        }
    }
    return (std::signbit(quotient) ? "-" : "") + kept;
}

TEST(TicksToTenths, AgreesWithTheFullDecimalExpansionOverManyTimesAndScales) {
    std::uint64_t state = 42;
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 33;
    };
    const std::int32_t scales[] = {1,  3,   4,    7,     10,    24, 25,  30,
                                   90, 100, 1000, 44100, 90000, -3, -100};
    for (std::int32_t timeScale : scales) {
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t ticks = static_cast<std::int64_t>(next() % 20000000) - 10000000;
            ASSERT_EQ(ticksToTenths(ticks, timeScale).text, referenceTenths(ticks, timeScale))
                << ticks << "/" << timeScale;
        }
        // every tick near a tie of this scale
        for (std::int64_t ticks = -400; ticks <= 400; ++ticks) {
            ASSERT_EQ(ticksToTenths(ticks, timeScale).text, referenceTenths(ticks, timeScale))
                << ticks << "/" << timeScale;
            ASSERT_EQ(ticksToSeconds(ticks, timeScale), ticksToTenths(ticks, timeScale).seconds);
        }
    }
}

}  // namespace
}  // namespace immersa

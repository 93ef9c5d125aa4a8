// Tick-to-seconds conversion: the rounding every stored time goes through.
#include "description/TickTime.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace immersa

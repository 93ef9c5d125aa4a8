// Tick-to-seconds conversion shared by the SEM reader and the pre-loader reader.
#include "TickTime.h"

#include "LeadingInteger.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace immersa {

std::int32_t parseTimeScale(std::string_view text) {
    const std::int64_t value = parseLeadingInteger(text);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value > kMax ? kMax : (value < kMin ? kMin : value));
}

namespace {

// Times beyond this (about 35,000 years) take the formatting path below.
constexpr double kExactLimit = 1099511627776.0;  // 2^40

// The quotient rounded to whole tenths as fixed-point formatting with one decimal rounds its exact
// binary value, except that an exact tie goes away from zero (0.25 to 0.3, not to 0.2). Gives the
// magnitude in tenths and the sign (of -0.0 too). False when |quotient| >= 2^40.
bool roundToTenths(double quotient, std::int64_t& tenths, bool& negative) {
    negative = std::signbit(quotient);
    const double magnitude = std::fabs(quotient);
    if (!(magnitude < kExactLimit)) {
        return false;
    }
    // magnitude * 10 as the exact sum high + low: both products by powers of two are exact, and
    // their sum's rounding error is recovered exactly because |8m| >= |2m|.
    const double eight = magnitude * 8.0;
    const double two = magnitude * 2.0;
    const double high = eight + two;
    const double low = two - (high - eight);
    const double whole = std::floor(high);
    const double fraction = high - whole;  // exact
    // Round up when fraction + low >= 0.5, decided exactly: for fraction >= 0.25 the difference
    // fraction - 0.5 is exact, and below 0.25 the tiny low cannot reach 0.5.
    const bool up = fraction >= 0.25 && fraction - 0.5 >= -low;
    tenths = static_cast<std::int64_t>(whole) + (up ? 1 : 0);
    return true;
}

// "-12.5" for 125 tenths, negative.
std::string tenthsText(std::int64_t tenths, bool negative) {
    char buffer[32];
    char* end = buffer;
    if (negative) {
        *end++ = '-';
    }
    end = std::to_chars(end, buffer + sizeof buffer, tenths / 10).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + tenths % 10);
    return std::string(buffer, end);
}

double tenthsValue(std::int64_t tenths, bool negative) {
    // The correctly rounded division is what reading the text "x.y" back yields.
    const double value = static_cast<double>(tenths) / 10.0;
    return negative ? -value : value;
}

// Fixed-point formatting rounds an exact tie to even; a double is an exact tie at one decimal only
// when four times it is an odd integer (x.25 or x.75). Then its two-decimal text is exact and the
// tenths digit, 2 or 7, goes up by one without ever carrying.
TenthsOfSecond formatHugeQuotient(double quotient) {
    const double quarters = quotient * 4.0;
    const bool exactTie = std::floor(quarters) == quarters && std::fmod(quarters, 2.0) != 0.0;
    char buffer[64];
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, quotient,
                                                 std::chars_format::fixed, exactTie ? 2 : 1);
    if (exactTie) {
        --written.ptr;
        ++written.ptr[-1];
    }
    TenthsOfSecond result{0.0, std::string(buffer, written.ptr)};
    std::from_chars(result.text.data(), result.text.data() + result.text.size(), result.seconds);
    return result;
}

double quotientOf(std::int64_t ticks, std::int32_t timeScale) {
    return static_cast<double>(ticks) / static_cast<double>(timeScale);
}

}  // namespace

TenthsOfSecond ticksToTenths(std::int64_t ticks, std::int32_t timeScale) {
    const double quotient = quotientOf(ticks, timeScale);
    std::int64_t tenths;
    bool negative;
    if (!roundToTenths(quotient, tenths, negative)) {
        return formatHugeQuotient(quotient);
    }
    return {tenthsValue(tenths, negative), tenthsText(tenths, negative)};
}

double ticksToSeconds(std::int64_t ticks, std::int32_t timeScale) {
    const double quotient = quotientOf(ticks, timeScale);
    std::int64_t tenths;
    bool negative;
    if (!roundToTenths(quotient, tenths, negative)) {
        return formatHugeQuotient(quotient).seconds;
    }
    return tenthsValue(tenths, negative);
}

}  // namespace immersa

// Tick-to-seconds conversion shared by the SEM reader and the pre-loader reader.
#include "TickTime.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace immersa {

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int64_t parseLeadingInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (isCSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Accumulate towards the sign so that the most negative value is reachable.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        if (negative) {
            if (value < (kMin + digit) / 10) {
                return kMin;
            }
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10) {
                return kMax;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

std::int32_t parseTimeScale(const char* text) {
    const std::int64_t value = parseLeadingInteger(text);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value > kMax ? kMax : (value < kMin ? kMin : value));
}

TenthsOfSecond ticksToTenths(std::int64_t ticks, std::int32_t timeScale) {
    const double quotient = static_cast<double>(ticks) / static_cast<double>(timeScale);

    // Fixed-point formatting rounds an exact tie to even (0.25 to 0.2); descriptions were written
    // for a formatter that rounds ties away from zero. A double is an exact tie at one decimal only
    // when four times it is an odd integer (x.25 or x.75); then its two-decimal text is exact and
    // the tenths digit, 2 or 7, goes up by one without ever carrying.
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

}  // namespace immersa

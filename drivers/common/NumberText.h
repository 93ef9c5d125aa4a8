// The one rule both plug-ins read numbers in effect attributes by ("40", "0.5", "1.5 s"),
// independent of the process locale (a host or another plug-in may have switched to one with a
// decimal comma). Header-only, shared by the plug-ins in drivers/.
#ifndef IMMERSA_DRIVERS_NUMBERTEXT_H
#define IMMERSA_DRIVERS_NUMBERTEXT_H

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace immersa::drivers {

// The leading number of text. The rule: white space (space, \t to \r) is skipped, then at most one
// sign (+ or -), then the longest decimal number std::from_chars reads in its general format
// (digits with an optional fraction and exponent: "40", ".5", "-2.5e1"; no hexadecimal); what
// follows is ignored ("1.5 s" is 1.5). fallback when there is no such number or it is not finite
// ("inf", "nan", "1e999"): a level or time that is not finite would reach conversions to whole
// numbers, which are undefined for it.
inline double readNumber(const std::string& text, double fallback = 0.0) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || (*begin >= '\t' && *begin <= '\r'))) {
        ++begin;
    }
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-') {
        return fallback;
    }
    double value = 0.0;
    if (std::from_chars(begin, end, value).ec != std::errc() || !std::isfinite(value)) {
        return fallback;
    }
    return negative ? -value : value;
}

}  // namespace immersa::drivers

#endif

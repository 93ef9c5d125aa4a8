// Locale-independent leading-number parsing.
#include "NumberText.h"

#include <charconv>

namespace glowpane {

double readNumber(const std::string& text) {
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
    double value = 0.0;
    if (begin == end || *begin == '+' || *begin == '-') {
        return 0.0;
    }
    if (std::from_chars(begin, end, value).ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace glowpane

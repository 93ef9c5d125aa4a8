// Locale-independent leading-number parsing for effect attributes.
#include "AttributeNumber.h"

#include <charconv>

namespace immersa {

double readAttributeNumber(const std::string& text) {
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
    // from_chars takes a minus sign itself, so a second sign ("+-5") would slip through.
    if (begin == end || *begin == '+' || *begin == '-') {
        return 0.0;
    }
    double value = 0.0;
    if (std::from_chars(begin, end, value).ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace immersa

// Locale-free decimal numbers through <charconv>.
#include "text/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace immersa::tool {

bool readDecimal(std::string_view text, double& value) {
    // from_chars takes a minus sign itself but no plus; a second sign ("+-1") must not slip in.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    const char* const end = text.data() + text.size();
    double parsed = 0.0;
    const std::from_chars_result result =
        std::from_chars(text.data(), end, parsed, std::chars_format::general);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

std::string shortestDecimal(double value) {
    char buffer[32];  // the longest shortest form of a double takes 24
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string fixedDecimal(double value, int decimals) {
    char buffer[400];  // the longest double in fixed form, with room for the decimals asked
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) {
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    }
    return std::string(buffer, written.ptr);
}

}  // namespace immersa::tool

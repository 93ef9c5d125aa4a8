// The two JSON literals the tool writes: strings and numbers.
#ifndef IMMERSA_TOOLS_JSONTEXT_H
#define IMMERSA_TOOLS_JSONTEXT_H

#include <string>
#include <string_view>

namespace immersa::tool {

// A quoted JSON string. Descriptions are UTF-8 but not checked, so a byte that is not part of a
// valid UTF-8 sequence becomes U+FFFD: the output is always valid JSON.
std::string jsonString(std::string_view text);

// The shortest text that reads back as the same double, always with a decimal point or exponent
// (5.0, not 5); null for infinities and NaN, which JSON cannot express.
std::string jsonNumber(double value);

}  // namespace immersa::tool

#endif

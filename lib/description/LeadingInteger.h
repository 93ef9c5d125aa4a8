// Reading the number at the start of a text the way C's atol does, without its overflow. Used for
// description times and time scales, and for the switch column of the plug-in list.
#ifndef IMMERSA_DESCRIPTION_LEADINGINTEGER_H
#define IMMERSA_DESCRIPTION_LEADINGINTEGER_H

#include <cstdint>
#include <string_view>

namespace immersa {

// Leading white space, an optional sign, then digits up to the first other character; 0 without
// digits. Unlike atol it never overflows: it saturates at the 64-bit limits.
std::int64_t parseLeadingInteger(std::string_view text);

// The same for a zero-terminated text; null reads as 0.
std::int64_t parseLeadingInteger(const char* text);

}  // namespace immersa

#endif

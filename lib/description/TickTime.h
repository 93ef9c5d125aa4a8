// Conversion of description times (integer ticks) to the seconds of the effect model.
// Both description readers convert the same way, so a time means the same whatever its source.
#ifndef IMMERSA_DESCRIPTION_TICKTIME_H
#define IMMERSA_DESCRIPTION_TICKTIME_H

#include "LeadingInteger.h"  // the ticks of a description are read with it

#include <cstdint>
#include <string>
#include <string_view>

namespace immersa {

// parseLeadingInteger, saturated to the 32-bit range of a time scale.
std::int32_t parseTimeScale(std::string_view text);

// A time in seconds rounded to a tenth, and the text it was read back from ("2.5").
struct TenthsOfSecond {
    double seconds;
    std::string text;
};

// ticks / timeScale rounded to one decimal, ties away from zero (0.25 gives 0.3, -0.25 gives -0.3),
// independent of the process locale. timeScale must not be 0.
TenthsOfSecond ticksToTenths(std::int64_t ticks, std::int32_t timeScale);

// ticksToTenths(ticks, timeScale).seconds, without making the text.
double ticksToSeconds(std::int64_t ticks, std::int32_t timeScale);

}  // namespace immersa

#endif

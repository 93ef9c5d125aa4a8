// The figures the effect analysis reports for one intensity function: its average intensity over
// the media, the number and average size of its intensity changes, and its peak.
#ifndef IMMERSA_ANALYSIS_FUNCTIONSTATISTICS_H
#define IMMERSA_ANALYSIS_FUNCTIONSTATISTICS_H

#include "FunctionPiece.h"

#include <cstdint>

namespace immersa {

// The sum of the pieces' areas over duration seconds (duration > 0); overlapping pieces count
// twice, as they are.
double averageIntensity(const IntensityFunction& function, std::uint32_t duration);

struct IntensityChanges {
    int count = 0;
    // The mean size of a change; 0 when there was none.
    double average = 0.0;
};

// Follows the level along the pieces. A constant piece that continues the last one counts a change
// when the level differs after rounding the step to two decimals; a fade counts its whole rise or
// fall. A piece after a gap rises from silence, or, when a level was reached before the gap, first
// drops to zero and then rises (two changes). A piece that starts before the last one ended is
// skipped. A constant level still above zero when its piece ends before duration drops to zero
// there: one more change.
IntensityChanges intensityChanges(const IntensityFunction& function, std::uint32_t duration);

// The largest value at any piece's start or end, and never below 0.
double peakIntensity(const IntensityFunction& function);

}  // namespace immersa

#endif

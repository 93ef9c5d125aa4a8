// The diagnostic report on how the wind and the vibration intensity of a description develop over
// the media time. DebugImmersa::runEffectAnalysis and `immersa analyze` use it; it touches neither
// a facade nor the drivers.
#ifndef IMMERSA_ANALYSIS_EFFECTANALYSIS_H
#define IMMERSA_ANALYSIS_EFFECTANALYSIS_H

#include "FunctionPiece.h"

#include "description/EffectList.h"

#include <cstdint>
#include <ostream>

namespace immersa {

class EffectAnalysis {
  public:
    // effects sorted by time, as the SEM reader returns them; duration is the media's length in
    // seconds and must be greater than 0.
    EffectAnalysis(EffectList effects, std::uint32_t duration);

    // Runs one builder per kind over the effects.
    void buildFunctions();

    // For each function, wind first: a heading, one line per piece, then the average intensity,
    // the number of changes, the average change and the peak. Numbers in the default stream
    // notation (up to six significant digits) whatever the state of out.
    void printReport(std::ostream& out) const;

    // The analysis owns the entries: unlike a load, it hands them to no driver.
    EffectList effects;
    IntensityFunction windFunction;
    IntensityFunction vibrationFunction;
    std::uint32_t duration;
};

// DebugImmersa::runEffectAnalysis: reads the SEM file at path, analyses its wind and vibration
// effects over duration seconds and writes the report to standard output. A file that cannot be
// read gives the report of two empty functions (the reader says why on standard error). A
// duration of 0 prints why there is no report instead, and reads nothing.
void runEffectAnalysis(const char* path, unsigned int duration);

}  // namespace immersa

#endif

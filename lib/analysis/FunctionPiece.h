// One piece of an intensity function: a level held over a time span, or a fade between two levels.
// The effect analysis builds lists of pieces from wind and vibration effects and reports on them.
#ifndef IMMERSA_ANALYSIS_FUNCTIONPIECE_H
#define IMMERSA_ANALYSIS_FUNCTIONPIECE_H

#include <vector>

namespace immersa {

// Intensities are fractions: an effect's "intensity-value" of 50 is 0.5. Times are media seconds.
struct FunctionPiece {
    // A linear piece's change per second; a constant piece keeps its level here.
    double slope = 0.0;
    // A linear piece's value at time 0; 0.0 for a constant piece.
    double intercept = 0.0;
    bool constant = false;
    double from = 0.0;
    double to = 0.0;
    // Linear pieces only: when the fade began (equals from) and the level it began at.
    double startTime = 0.0;
    double startLevel = 0.0;

    // The value at time x, or -1.0 when x lies outside [from, to].
    double valueAt(double x) const;

    // The area under the piece over [from, to].
    double area() const;
};

// The pieces of one kind's intensity function, in the order the builder appended them. Their
// starts never decrease, but a fade that begins while another one runs makes pieces overlap.
using IntensityFunction = std::vector<FunctionPiece>;

// A level held from from to to.
FunctionPiece constantPiece(double level, double from, double to);

// A fade from startLevel at from to endLevel at to (to > from).
FunctionPiece linearPiece(double startLevel, double endLevel, double from, double to);

}  // namespace immersa

#endif

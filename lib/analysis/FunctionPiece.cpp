// Values and areas of the pieces of an intensity function.
#include "FunctionPiece.h"

#include <algorithm>

namespace immersa {

double FunctionPiece::valueAt(double x) const {
    if (x < from || x > to) {
        return -1.0;
    }
    return constant ? slope : slope * x + intercept;
}

double FunctionPiece::area() const {
    const double width = to - from;
    if (constant) {
        return width * slope;
    }
    // Taken from the line itself rather than valueAt, which answers -1.0 outside [from, to].
    const double start = slope * from + intercept;
    const double end = slope * to + intercept;
    const double lo = std::min(start, end);
    const double hi = std::max(start, end);
    return width * lo + 0.5 * (hi - lo) * width;
}

FunctionPiece constantPiece(double level, double from, double to) {
    FunctionPiece piece;
    piece.slope = level;
    piece.constant = true;
    piece.from = from;
    piece.to = to;
    return piece;
}

FunctionPiece linearPiece(double startLevel, double endLevel, double from, double to) {
    FunctionPiece piece;
    piece.slope = (endLevel - startLevel) / (to - from);
    piece.intercept = startLevel - piece.slope * from;
    piece.from = from;
    piece.to = to;
    piece.startTime = from;
    piece.startLevel = startLevel;
    return piece;
}

}  // namespace immersa

// Average intensity, intensity changes and peak of one intensity function.
#include "FunctionStatistics.h"

#include <algorithm>
#include <cmath>

namespace immersa {

double averageIntensity(const IntensityFunction& function, std::uint32_t duration) {
    double area = 0.0;
    for (const FunctionPiece& piece : function) {
        area += piece.area();
    }
    return area / duration;
}

IntensityChanges intensityChanges(const IntensityFunction& function, std::uint32_t duration) {
    double end = 0.0;   // where the last counted piece ended
    double last = 0.0;  // the level it reached
    double sum = 0.0;
    IntensityChanges changes;
    for (const FunctionPiece& piece : function) {
        if (piece.from == end) {
            if (piece.constant) {
                const double level = std::fabs(piece.valueAt(piece.from));
                // A step below half a hundredth is noise in the description, not a change.
                const double step = std::floor((level - last) * 100.0 + 0.5) / 100.0;
                if (step != 0) {
                    sum += std::fabs(step);
                    ++changes.count;
                }
                last = level;
            } else {
                const double step = piece.valueAt(piece.to) - piece.valueAt(piece.from);
                sum += std::fabs(step);
                ++changes.count;
                last += step;
            }
            end = piece.to;
        } else if (end < piece.from && last == 0) {
            const double rise = piece.constant
                                    ? piece.valueAt(piece.from)
                                    : piece.valueAt(piece.to) - piece.valueAt(piece.from);
            last = std::fabs(rise);
            sum += last;
            ++changes.count;
            end = piece.to;
        } else if (end < piece.from && last > 0) {
            // The gap is silence: the level drops to zero, then the piece brings its own.
            sum += last;
            const double rise = piece.constant
                                    ? piece.valueAt(piece.from)
                                    : piece.valueAt(piece.from) - piece.valueAt(piece.to);
            last = std::fabs(rise);
            sum += last;
            changes.count += 2;
            end = piece.to;
        }
    }
    if (!function.empty()) {
        const FunctionPiece& lastPiece = function.back();
        if (lastPiece.constant && lastPiece.to < duration && lastPiece.from <= lastPiece.to &&
            lastPiece.slope > 0) {
            sum += lastPiece.slope;
            ++changes.count;
        }
    }
    if (changes.count > 0) {
        changes.average = sum / changes.count;
    }
    return changes;
}

double peakIntensity(const IntensityFunction& function) {
    double peak = 0.0;
    for (const FunctionPiece& piece : function) {
        peak = std::max({peak, piece.valueAt(piece.from), piece.valueAt(piece.to)});
    }
    return peak;
}

}  // namespace immersa

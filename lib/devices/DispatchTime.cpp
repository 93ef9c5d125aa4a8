// Rounding of the media time to the dispatch time.
#include "DispatchTime.h"

#include <cmath>

namespace immersa {

double roundToTenth(double t) {
    const double x = t * 10.0;
    return (x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)) / 10.0;
}

}  // namespace immersa

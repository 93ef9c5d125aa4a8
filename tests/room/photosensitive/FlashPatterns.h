// Test patterns for the flash rule, made from its definitions: colour sequences of one light at
// a given frame rate, each with the readings that must find it hazardous. Shared by the audit
// and the limiter tests, which judge the same table.
#ifndef TESTS_ROOM_PHOTOSENSITIVE_FLASHPATTERNS_H
#define TESTS_ROOM_PHOTOSENSITIVE_FLASHPATTERNS_H

#include "Colour.h"
#include "FlashReadings.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace room::testing {

struct FlashPattern {
    std::string name;
    double fps = 30.0;
    std::vector<Rgb8> frames;
    std::set<FlashKind> hazards;  // what the audit must report on the light; empty: nothing

    double time(std::size_t frame) const { return static_cast<double>(frame) / fps; }
};

// GoogleTest names a failing case by this.
inline void PrintTo(const FlashPattern& pattern, std::ostream* out) {
    *out << pattern.name;
}

// Both frame rates of every case.
std::vector<FlashPattern> flashPatterns();

// The grey whose relative luminance is nearest to `luminance`.
Rgb8 greyOfLuminance(double luminance);

// The index of the first frame that completes a hazardous window, or frames.size().
std::size_t firstHazardousFrame(const FlashPattern& pattern);

}  // namespace room::testing

#endif

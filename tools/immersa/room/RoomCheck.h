// `immersa room check`: what a patch and a description do together, worked out by the room
// engine's own rules (effect kinds and locations reaching fixtures): effects that reach no
// device, devices no effect reaches, devices driven by overlapping effects, the busiest moments.
#ifndef IMMERSA_TOOLS_ROOMCHECK_H
#define IMMERSA_TOOLS_ROOMCHECK_H

#include "Patch.h"

#include <immersa/EffectEntry.h>

#include <string>
#include <vector>

namespace immersa::tool {

// Effects of one kind at one location term that reach no fixture.
struct UnreachedEffects {
    std::string kind;  // "wind"
    std::string location;
    int count = 0;
    double firstTime = 0.0;
};

// Two effects on one fixture whose times overlap: the second starts while the first's duration
// still runs.
struct OverlappingEffects {
    std::string fixture;
    std::string first;  // effect ids as the view names them ("#3" or the description's id)
    double firstTime = 0.0;
    std::string second;
    double secondTime = 0.0;
};

// One second of media time and how many effect starts reach devices in it.
struct BusyMoment {
    double from = 0.0;
    int starts = 0;
};

struct RoomFindings {
    std::vector<UnreachedEffects> unreached;
    std::vector<std::string> idleFixtures;
    std::vector<OverlappingEffects> overlaps;
    std::vector<BusyMoment> busiest;  // at most three, busiest first; not a finding by itself

    bool clean() const { return unreached.empty() && idleFixtures.empty() && overlaps.empty(); }
};

// effects in the order drivers receive them (by time).
RoomFindings checkRoom(const room::Patch& patch, const std::vector<EffectEntry*>& effects);

}  // namespace immersa::tool

#endif

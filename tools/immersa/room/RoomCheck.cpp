// Each readable effect is matched against the fixtures as the engine's timelines match it (kind
// and location); the results are grouped the way an installer fixes them.
#include "room/RoomCheck.h"

#include "Location.h"
#include "Room.h"
#include "Timeline.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace immersa::tool {

namespace {

std::string kindName(std::int32_t kind) {
    std::string name = effectKindName(kind);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

RoomFindings checkRoom(const room::Patch& patch, const std::vector<EffectEntry*>& effects) {
    RoomFindings findings;
    std::set<std::string> problems;
    const room::RoomTimelines timelines = room::buildTimelines(patch, effects, problems);
    std::vector<char> reached(patch.fixtures.size(), 0);
    std::map<std::pair<std::string, std::string>, UnreachedEffects> unreached;
    // Per fixture: the end of the effect with a duration that runs, and which it is.
    struct Running {
        double end = -1.0;
        std::size_t effect = 0;
    };
    std::vector<Running> running(patch.fixtures.size());
    std::map<long, int> startsPerSecond;
    for (std::size_t e = 0; e < effects.size(); ++e) {
        room::EffectStep step;
        if (effects[e] == nullptr || !room::readEffectStep(*effects[e], step, problems)) {
            continue;
        }
        const std::string* term = room::findAttribute(*effects[e], "location");
        room::Location location;
        const bool readable = room::parseLocation(term == nullptr ? "" : *term, location);
        bool reaches = false;
        for (std::size_t f = 0; readable && f < patch.fixtures.size(); ++f) {
            const room::Fixture& fixture = patch.fixtures[f];
            if (fixture.kind != step.kind || !room::locationsMatch(location, fixture.location)) {
                continue;
            }
            reaches = true;
            reached[f] = 1;
            if (step.on && running[f].end > step.time) {
                findings.overlaps.push_back({fixture.name, timelines.effects[running[f].effect].id,
                                             timelines.effects[running[f].effect].time,
                                             timelines.effects[e].id, step.time});
            }
            if (step.on && step.duration > 0.0 && step.time + step.duration > running[f].end) {
                running[f] = {step.time + step.duration, e};
            } else if (!step.on) {
                running[f].end = -1.0;
            }
        }
        if (reaches && step.on) {
            ++startsPerSecond[static_cast<long>(std::floor(step.time))];
        }
        if (!reaches) {
            const std::string where = term == nullptr || term->empty() ? "*" : *term;
            UnreachedEffects& group = unreached[{kindName(step.kind), where}];
            if (group.count == 0) {
                group = {kindName(step.kind), where, 0, step.time};
            }
            ++group.count;
        }
    }
    for (auto& entry : unreached) {
        findings.unreached.push_back(entry.second);
    }
    for (std::size_t f = 0; f < patch.fixtures.size(); ++f) {
        if (!reached[f]) {
            findings.idleFixtures.push_back(patch.fixtures[f].name);
        }
    }
    for (const auto& [second, starts] : startsPerSecond) {
        findings.busiest.push_back({static_cast<double>(second), starts});
    }
    std::stable_sort(findings.busiest.begin(), findings.busiest.end(),
                     [](const BusyMoment& a, const BusyMoment& b) { return a.starts > b.starts; });
    if (findings.busiest.size() > 3) {
        findings.busiest.resize(3);
    }
    return findings;
}

}  // namespace immersa::tool

// Timelines are built per fixture from the effects of its kind whose location matches; frames
// look each fixture up at the extrapolated media time.
#include "Room.h"

#include <algorithm>
#include <unordered_map>

namespace room {

RoomTimelines buildTimelines(const Patch& patch, const std::vector<EffectEntry*>& effects,
                             std::set<std::string>& problems) {
    // A description uses few distinct location terms: each is read and matched against the
    // fixtures once, and the effects only look up which fixtures their term reaches.
    std::unordered_map<std::string, std::vector<std::size_t>> reachOf;
    const std::string none;
    const auto fixturesAt = [&](const std::string& term) -> const std::vector<std::size_t>& {
        auto found = reachOf.find(term);
        if (found != reachOf.end()) {
            return found->second;
        }
        std::vector<std::size_t>& reach = reachOf[term];
        Location location;
        if (!parseLocation(term, location)) {
            problems.insert("the effect location \"" + term +
                            "\" is not a location term; its effects drive nothing");
            return reach;
        }
        for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
            if (locationsMatch(location, patch.fixtures[i].location)) {
                reach.push_back(i);
            }
        }
        return reach;
    };

    struct Reaching {
        EffectStep step;
        const std::vector<std::size_t>* fixtures;
    };
    RoomTimelines timelines;
    std::vector<Reaching> steps;
    steps.reserve(effects.size());
    timelines.effects.resize(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const EffectEntry* effect = effects[i];
        Reaching reaching;
        if (effect == nullptr) {
            continue;
        }
        const std::string* id = findAttribute(*effect, "id");
        timelines.effects[i] = {effect->time, kindCode(*effect),
                                id != nullptr && !id->empty() ? *id : "#" + std::to_string(i + 1)};
        if (!readEffectStep(*effect, reaching.step, problems)) {
            continue;
        }
        reaching.step.effect = static_cast<int>(i);
        const std::string* term = findAttribute(*effect, "location");
        reaching.fixtures = &fixturesAt(term == nullptr ? none : *term);
        if (!reaching.fixtures->empty()) {
            steps.push_back(reaching);
        }
    }
    // Equal times keep the list's order.
    std::stable_sort(steps.begin(), steps.end(), [](const Reaching& a, const Reaching& b) {
        return a.step.time < b.step.time;
    });

    timelines.fixtures.resize(patch.fixtures.size());
    std::vector<std::vector<const EffectStep*>> perFixture(patch.fixtures.size());
    for (const Reaching& reaching : steps) {
        bool reaches = false;
        for (std::size_t i : *reaching.fixtures) {
            if (patch.fixtures[i].kind == reaching.step.kind) {
                perFixture[i].push_back(&reaching.step);
                reaches = true;
            }
        }
        if (reaches) {
            timelines.startTimes.push_back(reaching.step.time);
        }
    }
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        timelines.fixtures[i].build(perFixture[i]);
    }
    return timelines;
}

std::vector<LevelPiece> comingLevels(const Patch& patch, const RoomTimelines& timelines,
                                     std::size_t fixture, double mediaTime, double seconds) {
    const double from = mediaTime + patch.fixtures[fixture].leadSeconds;
    std::vector<LevelPiece> pieces = timelines.fixtures[fixture].between(from, from + seconds);
    for (LevelPiece& piece : pieces) {
        piece.start -= from;
        piece.end -= from;
    }
    return pieces;
}

Room::Room(Patch patch)
    : patch_(std::move(patch)),
      guards_(patch_.fixtures.size()),
      regionColours_(patch_.fixtures.size()),
      hasRegionColour_(patch_.fixtures.size(), 0),
      pendingColours_(patch_.fixtures.size()),
      hasPendingColour_(patch_.fixtures.size(), 0) {
    setTimelines({});
    for (const Fixture& fixture : patch_.fixtures) {
        hasStrobe_.push_back(patch_.profiles[fixture.profile].hasStrobe() ? 1 : 0);
    }
}

void Room::setTimelines(RoomTimelines timelines) {
    timelines.fixtures.resize(patch_.fixtures.size());
    timelines_ = std::make_shared<const RoomTimelines>(std::move(timelines));
}

bool Room::tick(double mediaTime, double now) {
    const std::vector<double>& starts = timelines_->startTimes;
    bool started = false;
    if (hasTicked_ && mediaTime > lastTick_) {
        started = std::upper_bound(starts.begin(), starts.end(), lastTick_) !=
                  std::upper_bound(starts.begin(), starts.end(), mediaTime);
    } else {
        started = std::binary_search(starts.begin(), starts.end(), mediaTime);
    }
    hasTicked_ = true;
    lastTick_ = mediaTime;
    clock_.tick(mediaTime, now);
    return started;
}

void Room::setAutoColour(bool on) {
    autoColour_ = on;
    if (!on) {
        std::fill(hasRegionColour_.begin(), hasRegionColour_.end(), 0);
        std::fill(hasPendingColour_.begin(), hasPendingColour_.end(), 0);
    }
}

void Room::setRegionColour(const Location& region, Rgb colour) {
    if (!autoColour_) {
        return;
    }
    for (std::size_t i = 0; i < patch_.fixtures.size(); ++i) {
        const Fixture& fixture = patch_.fixtures[i];
        if (fixture.kind == kLightKind && locationsMatch(region, fixture.colourLocation)) {
            pendingColours_[i] = colour;
            hasPendingColour_[i] = 1;
        }
    }
}

void Room::frameDone() {
    for (std::size_t i = 0; i < patch_.fixtures.size(); ++i) {
        if (hasPendingColour_[i]) {
            regionColours_[i] = pendingColours_[i];
            hasRegionColour_[i] = 1;
            hasPendingColour_[i] = 0;
        }
    }
}

void Room::setKindActive(std::int32_t kind, bool on) {
    if (on) {
        inactiveKinds_.erase(kind);
    } else {
        inactiveKinds_.insert(kind);
    }
}

void Room::outputStopped(double now) {
    for (SafetyGuard& guard : guards_) {
        guard.outputStopped(now);
    }
}

void Room::frame(double now, Frame& frame) {
    frame.now = now;
    frame.started = clock_.started();
    frame.mediaTime = clock_.at(now);
    frame.playing = clock_.playing(now);
    frame.timelines = timelines_;
    frame.devices.assign(patch_.fixtures.size(), FixtureState{});
    for (std::size_t i = 0; i < patch_.fixtures.size(); ++i) {
        const Fixture& fixture = patch_.fixtures[i];
        const Profile& profile = patch_.profiles[fixture.profile];
        FixtureState& state = frame.devices[i];
        if (frame.started) {
            state = timelines_->fixtures[i].at(frame.mediaTime + fixture.leadSeconds);
        }
        if (autoColour_ && hasRegionColour_[i]) {
            state.colour = regionColours_[i];
            state.level = 1.0;
            state.flashHz = 0.0;
        }
        if (state.flashHz > 0.0 && !hasStrobe_[i] && !state.flashLit) {
            state.level = 0.0;
        }
        if (inactiveKinds_.count(fixture.kind) != 0) {
            state.level = 0.0;
        }
        // Before the first tick the guard still sees every frame, so its clock runs.
        state.level = guards_[i].apply(profile, state.level, now);
    }
}

}  // namespace room

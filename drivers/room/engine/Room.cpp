// Timelines are built per fixture from the effects of its kind whose location matches; frames
// look each fixture up at the extrapolated media time.
#include "Room.h"

#include "MessageText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <locale>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace room {

RoomTimelines buildTimelines(const Patch& patch, const std::vector<EffectEntry*>& effects,
                             std::set<std::string>& problems) {
    // Which effects reach a fixture depends only on its kind and its location, and a room has
    // many fixtures of one kind at one place (the seats of a row, the pars above it): the
    // fixtures are grouped by both, each group's timeline is built once and its fixtures share it.
    struct Group {
        std::int32_t kind = 0;
        Location location;
        std::vector<const EffectStep*> steps;
    };
    std::vector<Group> groups;
    std::vector<std::size_t> groupOf(patch.fixtures.size());
    {
        std::map<std::pair<std::int32_t, std::array<std::string, 3>>, std::size_t> groupAt;
        for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
            const Fixture& fixture = patch.fixtures[i];
            const auto [at, fresh] = groupAt.emplace(
                std::make_pair(fixture.kind, fixture.location.parts), groups.size());
            if (fresh) {
                groups.push_back({fixture.kind, fixture.location, {}});
            }
            groupOf[i] = at->second;
        }
    }

    // A description uses few distinct location terms: each is read and matched against the
    // groups once, and the effects only look up which groups their term reaches.
    std::unordered_map<std::string, std::vector<std::size_t>> reachOf;
    const std::string none;
    const auto groupsAt = [&](const std::string& term) -> const std::vector<std::size_t>& {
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
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (locationsMatch(location, groups[i].location)) {
                reach.push_back(i);
            }
        }
        return reach;
    };

    struct Reaching {
        EffectStep step;
        const std::vector<std::size_t>* groups;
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
        reaching.groups = &groupsAt(term == nullptr ? none : *term);
        if (!reaching.groups->empty()) {
            steps.push_back(reaching);
        }
    }
    // Equal times keep the list's order.
    std::stable_sort(steps.begin(), steps.end(), [](const Reaching& a, const Reaching& b) {
        return a.step.time < b.step.time;
    });

    for (const Reaching& reaching : steps) {
        bool reaches = false;
        for (std::size_t i : *reaching.groups) {
            if (groups[i].kind == reaching.step.kind) {
                groups[i].steps.push_back(&reaching.step);
                reaches = true;
            }
        }
        if (reaches) {
            timelines.startTimes.push_back(reaching.step.time);
        }
    }
    std::vector<Timeline> groupTimelines(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groupTimelines[i].build(groups[i].steps);
    }
    timelines.fixtures.reserve(patch.fixtures.size());
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        timelines.fixtures.push_back(groupTimelines[groupOf[i]]);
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
    for (std::size_t i = 0; i < patch_.fixtures.size(); ++i) {
        const Fixture& fixture = patch_.fixtures[i];
        hasStrobe_.push_back(patch_.profiles[fixture.profile].hasStrobe() ? 1 : 0);
        if (fixture.kind == kLightKind) {
            lights_.push_back(i);
        }
    }
    if (patch_.photosensitiveLimit) {
        limiter_ = std::make_unique<PhotosensitiveLimiter>(lights_.size());
        shown_.resize(lights_.size());
        strobeNoticed_.assign(patch_.fixtures.size(), 0);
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
    if (limiter_ != nullptr) {
        limitFlashes(frame);
    }
}

std::vector<std::string> Room::takeNotices() {
    std::vector<std::string> notices;
    notices.swap(notices_);
    return notices;
}

void Room::limitFlashes(Frame& frame) {
    for (std::size_t j = 0; j < lights_.size(); ++j) {
        const std::size_t i = lights_[j];
        FixtureState& state = frame.devices[i];
        // A strobe channel flashes by itself, out of the limiter's sight: above three flashes
        // a second it would be hazardous on its own, so it shows as a steady light.
        if (hasStrobe_[i] && state.flashHz > kMaxFlashesPerSecond) {
            if (!strobeNoticed_[i]) {
                strobeNoticed_[i] = 1;
                // The frequency as an author writes it ("10", "7.5"), whatever the locale.
                std::ostringstream hz;
                hz.imbue(std::locale::classic());
                hz << state.flashHz;
                notices_.push_back("fixture " + quoted(patch_.fixtures[i].name) + ": a strobe of " +
                                   hz.str() +
                                   " Hz flashes more than three times a second; the "
                                   "photosensitive limit shows it as a steady light");
            }
            state.flashHz = 0.0;
        }
        const double level = std::clamp(state.level, 0.0, 1.0);
        const auto shown = [level](std::uint8_t channel) {
            return static_cast<std::uint8_t>(std::lround(channel * level));
        };
        shown_[j] =
            Rgb8{shown(state.colour.red), shown(state.colour.green), shown(state.colour.blue)};
    }
    wanted_ = shown_;
    limiter_->apply(frame.now, shown_.data(), shown_.size());
    for (std::size_t j = 0; j < lights_.size(); ++j) {
        if (shown_[j] == wanted_[j]) {
            continue;  // left exactly as the timelines made it
        }
        // The limited colour as it is shown: a full dimmer and the colour itself.
        FixtureState& state = frame.devices[lights_[j]];
        state.colour = Rgb{shown_[j].r, shown_[j].g, shown_[j].b};
        state.level = shown_[j] == Rgb8{} ? 0.0 : 1.0;
    }
}

}  // namespace room

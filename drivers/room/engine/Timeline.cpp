// Effects become segments: each start, fade and end of an effect opens a segment of the fixture's
// timeline, so that looking up a time is one binary search.
#include "Timeline.h"

#include "Patch.h"

#include "common/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace room {

namespace {

using immersa::drivers::readNumber;

bool readHexColour(const std::string& text, Rgb& colour) {
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        const char* first = text.data() + 1 + 2 * i;
        const auto result = std::from_chars(first, first + 2, bytes[i], 16);
        if (result.ec != std::errc() || result.ptr != first + 2) {
            return false;
        }
    }
    colour = Rgb{bytes[0], bytes[1], bytes[2]};
    return true;
}

// "intensity-value" as a level from 0 to 1: scaled by the maximum of "intensity-range" when that
// holds two numbers, else read as a percentage. No value means full.
double readLevel(const EffectEntry& effect) {
    const std::string* value = findAttribute(effect, "intensity-value");
    if (value == nullptr || value->empty()) {
        return 1.0;
    }
    double maximum = 100.0;
    const std::string* range = findAttribute(effect, "intensity-range");
    const std::size_t space = range == nullptr ? std::string::npos : range->find_last_of(' ');
    if (space != std::string::npos) {
        const double rangeMaximum = readNumber(range->substr(space + 1), 0.0);
        if (rangeMaximum > 0.0) {
            maximum = rangeMaximum;
        }
    }
    return std::clamp(readNumber(*value, 0.0) / maximum, 0.0, 1.0);
}

double readSeconds(const EffectEntry& effect, const std::string& name) {
    const std::string* text = findAttribute(effect, name);
    return text == nullptr ? 0.0 : std::max(0.0, readNumber(*text, 0.0));
}

}  // namespace

std::int32_t kindCode(const EffectEntry& effect) {
    return static_cast<std::int32_t>(effect.kind);
}

const std::string* findAttribute(const EffectEntry& effect, const std::string& name) {
    const auto found = effect.attributes.find(name);
    return found == effect.attributes.end() ? nullptr : &found->second;
}

bool readEffectStep(const EffectEntry& effect, EffectStep& step, std::set<std::string>& problems) {
    const std::string* activate = findAttribute(effect, "activate");
    if (!(effect.time >= 0.0) || activate == nullptr ||
        (*activate != "true" && *activate != "false")) {
        return false;
    }
    step.on = *activate == "true";
    step.kind = kindCode(effect);
    if (step.kind == static_cast<std::int32_t>(EffectKind::Unknown)) {
        const std::string* type = findAttribute(effect, kEffectTypeAttribute);
        if (type == nullptr || *type != kFlashTypeName) {
            return false;
        }
        const std::string* frequency = findAttribute(effect, "frequency");
        const double hz = frequency == nullptr ? 0.0 : readNumber(*frequency, 0.0);
        if (step.on && !(hz > 0.0 && hz <= kMaxFlashHz)) {
            problems.insert("the flash frequency \"" + (frequency == nullptr ? "" : *frequency) +
                            "\" is not above 0 and at most 60 Hz; the flash drives nothing");
            return false;
        }
        step.kind = static_cast<std::int32_t>(EffectKind::Light);
        step.flashHz = hz;
    }
    step.time = effect.time;
    step.level = readLevel(effect);
    step.fade = readSeconds(effect, "fade");
    step.duration = readSeconds(effect, "duration");
    const std::string* colour = findAttribute(effect, "color");
    step.hasColour = colour != nullptr && !colour->empty() && readHexColour(*colour, step.colour);
    if (colour != nullptr && !colour->empty() && !step.hasColour) {
        problems.insert("the colour \"" + *colour +
                        "\" is not #RRGGBB; the colour stays as it was");
    }
    return true;
}

double Timeline::Segment::levelAt(double time) const {
    if (time >= rampEnd || rampEnd <= rampStart) {
        return toLevel;
    }
    const double progress = (time - rampStart) / (rampEnd - rampStart);
    return fromLevel + (toLevel - fromLevel) * std::max(0.0, progress);
}

const Timeline::Segment* Timeline::segmentAt(const Segments& segments, double time) {
    if (!segments.empty() && segments.back().start <= time) {
        return &segments.back();  // while building, and playing past the last change
    }
    auto after = std::upper_bound(segments.begin(), segments.end(), time,
                                  [](double t, const Segment& s) { return t < s.start; });
    return after == segments.begin() ? nullptr : &*(after - 1);
}

void Timeline::push(Segments& segments, const Segment& segment) {
    if (!segments.empty() && segments.back().start == segment.start) {
        segments.back() = segment;  // a later event at the same moment wins
    } else {
        segments.push_back(segment);
    }
}

void Timeline::build(const std::vector<const EffectStep*>& steps) {
    auto segments = std::make_shared<Segments>();
    // Each step opens at most one segment, and one with a duration at most a second at its end.
    std::size_t most = steps.size();
    for (const EffectStep* step : steps) {
        most += step->on && step->duration > 0.0 ? 1 : 0;
    }
    segments->reserve(most);
    // An effect with a duration restores, at its end, the segment that ran before it started,
    // unless a later effect without a duration (or a switch-off) has taken over since.
    struct Pending {
        std::size_t step;
        double end;
        Segment before;
    };
    std::vector<Pending> pending;  // in order of start; the last one is what shows
    const auto segmentBefore = [&segments](double time) {
        const Segment* current = segmentAt(*segments, time);
        return current != nullptr ? *current : Segment{};
    };
    const auto endEarliest = [&](double until) {
        // Ends due no later than until, earliest first (ends before starts at the same moment).
        while (true) {
            auto earliest =
                std::min_element(pending.begin(), pending.end(),
                                 [](const Pending& a, const Pending& b) { return a.end < b.end; });
            if (earliest == pending.end() || earliest->end > until) {
                return;
            }
            const bool showing = earliest + 1 == pending.end();
            if (showing) {
                Segment restored = earliest->before;
                restored.start = earliest->end;
                push(*segments, restored);
            } else {
                (earliest + 1)->before = earliest->before;
            }
            pending.erase(earliest);
        }
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const EffectStep& step = *steps[i];
        endEarliest(step.time);
        const Segment before = segmentBefore(step.time);
        const double levelBefore = before.levelAt(step.time);
        Segment next;
        next.start = step.time;
        next.colour = step.hasColour ? step.colour : before.colour;
        next.rampStart = step.time;
        if (!step.on) {
            next.colour = before.colour;
            next.rampEnd = step.time;
            next.fromLevel = next.toLevel = 0.0;
        } else {
            next.rampEnd = step.time + step.fade;
            next.fromLevel = levelBefore;
            next.toLevel = step.level;
            next.flashHz = step.flashHz;
            next.flashStart = step.time;
        }
        next.effect = step.effect;
        push(*segments, next);
        if (step.on && step.duration > 0.0) {
            pending.push_back({i, step.time + step.duration, before});
        } else {
            pending.clear();
        }
    }
    endEarliest(std::numeric_limits<double>::infinity());
    segments_ = std::move(segments);
}

FixtureState Timeline::at(double time) const {
    const Segment* segment = segments_ == nullptr ? nullptr : segmentAt(*segments_, time);
    if (segment == nullptr) {
        return {};
    }
    FixtureState state{segment->levelAt(time), segment->colour};
    state.effect = segment->effect;
    if (segment->flashHz > 0.0) {
        // lit in the first half of every period, from the flash's start on
        const double cycles = (time - segment->flashStart) * segment->flashHz;
        state.flashHz = segment->flashHz;
        state.flashLit = cycles - std::floor(cycles) < 0.5;
    }
    return state;
}

std::vector<LevelPiece> Timeline::between(double from, double to) const {
    std::vector<LevelPiece> pieces;
    const auto add = [&](double start, double end, const Segment* segment) {
        if (!(end > start)) {
            return;
        }
        LevelPiece piece;
        piece.start = start;
        piece.end = end;
        if (segment != nullptr) {
            piece.fromLevel = segment->levelAt(start);
            piece.toLevel = segment->levelAt(end);
            piece.colour = segment->colour;
            piece.flashHz = segment->flashHz;
            piece.effect = segment->effect;
        }
        pieces.push_back(piece);
    };
    static const Segments none;
    const Segments& segments = segments_ == nullptr ? none : *segments_;
    auto next = std::upper_bound(segments.begin(), segments.end(), from,
                                 [](double t, const Segment& s) { return t < s.start; });
    const Segment* current = next == segments.begin() ? nullptr : &*(next - 1);
    double start = from;
    while (start < to) {
        const double end = next == segments.end() ? to : std::min(to, next->start);
        // A ramp ends inside the segment: one piece for the ramp, one for the level it holds.
        if (current != nullptr && current->rampEnd > start && current->rampEnd < end) {
            add(start, current->rampEnd, current);
            add(current->rampEnd, end, current);
        } else {
            add(start, end, current);
        }
        if (next == segments.end()) {
            break;
        }
        start = end;
        current = &*next;
        ++next;
    }
    return pieces;
}

}  // namespace room

// The light colours of a description over time (see DescriptionLights.h): every light's states
// as segments in time, then one frame at every moment some light changes.
#include "flashes/DescriptionLights.h"

#include <immersa/EffectEntry.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace immersa::tool {
namespace {

constexpr const char* kLocationNamespace = "LocationCS-NS:";
constexpr double kFadeSamplesPerSecond = 50.0;
constexpr double kDefaultFlashSeconds = 1.0;
// The audit of a description holds every frame in memory: beyond this many colours it stops.
constexpr std::size_t kMostColours = 50'000'000;

struct LightEffect {
    double time = 0.0;
    bool on = false;
    double level = 1.0;
    bool hasColour = false;
    room::Rgb8 colour{255, 255, 255};
    double fade = 0.0;
    double duration = 0.0;
    double flashFrequency = 0.0;  // flashes a second; 0 for a steady light
    std::vector<std::string> location;
};

// From `start` on: the level runs from fromLevel to toLevel until rampEnd, in one colour; a
// flashing segment is dark in the second half of every period.
struct Segment {
    double start = 0.0;
    double rampEnd = 0.0;
    double fromLevel = 0.0;
    double toLevel = 0.0;
    room::Rgb8 colour{255, 255, 255};
    double flashFrequency = 0.0;
};

std::string attribute(const InspectedEffect& effect, const char* name) {
    const auto found = effect.attributes.find(name);
    return found == effect.attributes.end() ? std::string() : found->second;
}

std::vector<std::string> locationParts(const std::string& term) {
    const std::size_t ns = term.find(kLocationNamespace);
    std::string rest =
        ns == std::string::npos ? term : term.substr(ns + std::strlen(kLocationNamespace));
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= rest.size()) {
        const std::size_t colon = rest.find(':', from);
        parts.push_back(
            rest.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) {
            break;
        }
        from = colon + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ":") + part;
    }
    return text.empty() ? "*" : text;
}

bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& light) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "*" || pattern[i].empty()) {
            continue;
        }
        if (i >= light.size() || light[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

bool readHexColour(const std::string& text, room::Rgb8& colour) {
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return false;
    }
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    colour = room::Rgb8{static_cast<std::uint8_t>(value >> 16),
                        static_cast<std::uint8_t>((value >> 8) & 0xFF),
                        static_cast<std::uint8_t>(value & 0xFF)};
    return true;
}

// "intensity-value" as a level from 0 to 1, scaled by the maximum of "intensity-range" or read
// as a percentage, as the room engine reads it; no value means full.
double readLevel(const InspectedEffect& effect) {
    const std::string value = attribute(effect, "intensity-value");
    if (value.empty()) {
        return 1.0;
    }
    double maximum = 100.0;
    const std::string range = attribute(effect, "intensity-range");
    const std::size_t space = range.find_last_of(' ');
    if (space != std::string::npos && readEffectNumber(range.substr(space + 1)) > 0.0) {
        maximum = readEffectNumber(range.substr(space + 1));
    }
    return std::clamp(readEffectNumber(value) / maximum, 0.0, 1.0);
}

bool readLightEffect(const InspectedEffect& effect, LightEffect& out,
                     std::set<std::string>& problems) {
    const bool flash = effect.kind == EffectKind::Unknown &&
                       attribute(effect, kEffectTypeAttribute) == "FlashType";
    const std::string activate = attribute(effect, "activate");
    if ((effect.kind != EffectKind::Light && !flash) || !(effect.time >= 0.0) ||
        (activate != "true" && activate != "false")) {
        return false;
    }
    out.time = effect.time;
    out.on = activate == "true";
    out.level = readLevel(effect);
    out.fade = std::max(0.0, readEffectNumber(attribute(effect, "fade")));
    out.duration = std::max(0.0, readEffectNumber(attribute(effect, "duration")));
    const std::string colour = attribute(effect, "color");
    out.hasColour = !colour.empty() && readHexColour(colour, out.colour);
    if (!colour.empty() && !out.hasColour) {
        problems.insert("the colour \"" + colour + "\" is not #RRGGBB; the colour stays as it was");
    }
    if (flash) {
        out.flashFrequency = std::max(0.0, readEffectNumber(attribute(effect, "frequency")));
        if (out.duration == 0.0) {
            out.duration = kDefaultFlashSeconds;
        }
    }
    out.location = locationParts(attribute(effect, "location"));
    return true;
}

double levelAt(const Segment& segment, double time) {
    if (time >= segment.rampEnd || segment.rampEnd <= segment.start) {
        return segment.toLevel;
    }
    const double progress = (time - segment.start) / (segment.rampEnd - segment.start);
    return segment.fromLevel + (segment.toLevel - segment.fromLevel) * std::max(0.0, progress);
}

room::Rgb8 colourAt(const Segment& segment, double time) {
    double level = levelAt(segment, time);
    if (segment.flashFrequency > 0.0) {
        // Frame times fall on the flash's own edges: a nudge keeps each edge on its later side.
        const double halfPeriods =
            std::floor((time - segment.start) * 2.0 * segment.flashFrequency + 1e-6);
        if (static_cast<long long>(halfPeriods) % 2 == 1) {
            level = 0.0;
        }
    }
    const auto scaled = [level](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(c * level));
    };
    return room::Rgb8{scaled(segment.colour.r), scaled(segment.colour.g), scaled(segment.colour.b)};
}

// One light's segments from its effects (in time order). An effect with a duration gives back,
// at its end, what showed before it, unless an effect without one has taken over since.
std::vector<Segment> segmentsOf(const std::vector<const LightEffect*>& effects) {
    std::vector<Segment> segments;
    struct Restore {
        double at;
        Segment before;
    };
    std::vector<Restore> pending;
    const auto current = [&segments]() { return segments.empty() ? Segment{} : segments.back(); };
    const auto push = [&segments](const Segment& segment) {
        if (!segments.empty() && segments.back().start == segment.start) {
            segments.back() = segment;
        } else {
            segments.push_back(segment);
        }
    };
    const auto restoreUntil = [&](double time) {
        std::sort(pending.begin(), pending.end(),
                  [](const Restore& a, const Restore& b) { return a.at < b.at; });
        while (!pending.empty() && pending.front().at <= time) {
            Segment back = pending.front().before;
            const double at = pending.front().at;
            pending.erase(pending.begin());
            back.start = at;
            back.fromLevel = back.toLevel;
            back.rampEnd = at;
            push(back);
        }
    };
    for (const LightEffect* effect : effects) {
        restoreUntil(effect->time);
        const Segment before = current();
        Segment next;
        next.start = effect->time;
        next.colour = effect->hasColour ? effect->colour : before.colour;
        next.fromLevel = levelAt(before, effect->time);
        if (effect->on) {
            next.toLevel = effect->level;
            next.rampEnd = effect->time + effect->fade;
            next.flashFrequency = effect->flashFrequency;
        } else {
            next.toLevel = next.fromLevel = 0.0;
            next.rampEnd = effect->time;
        }
        push(next);
        if (effect->on && effect->duration > 0.0) {
            pending.push_back({effect->time + effect->duration, before});
        } else {
            pending.clear();
        }
    }
    restoreUntil(std::numeric_limits<double>::infinity());
    return segments;
}

// The moments a light's colour may change: segment starts, fade samples and flash edges.
void addChangeTimes(const std::vector<Segment>& segments, std::vector<double>& times) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        const double end = i + 1 < segments.size() ? segments[i + 1].start : segment.rampEnd + 1.0;
        times.push_back(segment.start);
        for (double t = segment.start;
             t < std::min(end, segment.rampEnd) && times.size() < kMostColours;
             t += 1.0 / kFadeSamplesPerSecond) {
            times.push_back(t);
        }
        if (segment.flashFrequency > 0.0 && std::isfinite(end)) {
            const double edge = 0.5 / segment.flashFrequency;
            for (long k = 0; segment.start + k * edge < end && times.size() < kMostColours; ++k) {
                times.push_back(segment.start + k * edge);
            }
        }
        times.push_back(std::min(end, segment.rampEnd));
    }
}

}  // namespace

std::string locationName(const std::string& term) {
    return joined(locationParts(term));
}

DescriptionLights lightsOfDescription(const InspectedDescription& description) {
    DescriptionLights result;
    std::vector<LightEffect> effects;
    for (const InspectedEffect& effect : description.effects) {
        LightEffect light;
        if (readLightEffect(effect, light, result.problems)) {
            effects.push_back(std::move(light));
        }
    }
    std::stable_sort(effects.begin(), effects.end(),
                     [](const LightEffect& a, const LightEffect& b) { return a.time < b.time; });

    std::vector<std::vector<std::string>> lights;
    for (const LightEffect& effect : effects) {
        const std::string name = joined(effect.location);
        if (std::find(result.names.begin(), result.names.end(), name) == result.names.end()) {
            result.names.push_back(name);
            lights.push_back(effect.location);
        }
    }
    std::vector<std::vector<Segment>> timelines;
    std::vector<double> times;
    for (const std::vector<std::string>& light : lights) {
        std::vector<const LightEffect*> own;
        for (const LightEffect& effect : effects) {
            if (matches(effect.location, light)) {
                own.push_back(&effect);
            }
        }
        timelines.push_back(segmentsOf(own));
        addChangeTimes(timelines.back(), times);
    }
    std::sort(times.begin(), times.end());
    times.erase(
        std::unique(times.begin(), times.end(), [](double a, double b) { return b - a < 1e-9; }),
        times.end());
    if (times.size() * std::max<std::size_t>(1, lights.size()) > kMostColours) {
        result.problems.insert("more than " + std::to_string(kMostColours) +
                               " light colours: the audit stops there");
        times.resize(kMostColours / std::max<std::size_t>(1, lights.size()));
    }

    // The room is dark before the first effect: the first light to come on is a change too.
    if (!times.empty()) {
        times.insert(times.begin(), std::min(0.0, times.front()));
    }
    result.times = times;
    result.colours.reserve(times.size() * lights.size());
    std::vector<std::size_t> at(lights.size(), 0);
    for (std::size_t f = 0; f < times.size(); ++f) {
        const double time = times[f];
        for (std::size_t l = 0; l < lights.size(); ++l) {
            if (f == 0) {
                result.colours.push_back(room::Rgb8{});
                continue;
            }
            const std::vector<Segment>& segments = timelines[l];
            while (at[l] + 1 < segments.size() && segments[at[l] + 1].start <= time + 1e-9) {
                ++at[l];
            }
            const bool started = !segments.empty() && segments[at[l]].start <= time + 1e-9;
            result.colours.push_back(started ? colourAt(segments[at[l]], time) : room::Rgb8{});
        }
    }
    return result;
}

}  // namespace immersa::tool

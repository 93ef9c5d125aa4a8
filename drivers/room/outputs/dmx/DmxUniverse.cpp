// Channel values: levels 0..1 become 0..255, rounded to the nearest step.
#include "DmxUniverse.h"

#include <algorithm>
#include <cmath>

namespace room {

namespace {

std::uint8_t toByte(double fraction) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
}

// The channel value of a frequency, linear between the profile's slowest and fastest, clamped.
std::uint8_t strobeValue(const Channel& channel, double hz) {
    const double span = channel.fastHz - channel.slowHz;
    const double progress = span > 0.0 ? std::clamp((hz - channel.slowHz) / span, 0.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(
        std::lround(channel.slowValue + progress * (channel.fastValue - channel.slowValue)));
}

}  // namespace

void renderFixture(const Profile& profile, const FixtureState& state, std::uint8_t* channels) {
    bool hasDimmer = false;
    bool hasWhite = false;
    for (const Channel& channel : profile.channels) {
        hasDimmer = hasDimmer || channel.role == ChannelRole::Dimmer;
        hasWhite = hasWhite || channel.role == ChannelRole::White;
    }
    const double level = std::clamp(state.level, 0.0, 1.0);
    // A fixture at 0 is dark on every channel, also where a dimmer alone would darken it.
    const double colourScale = hasDimmer && level > 0.0 ? 1.0 : level;
    int red = state.colour.red;
    int green = state.colour.green;
    int blue = state.colour.blue;
    const int white = hasWhite ? std::min({red, green, blue}) : 0;
    red -= white;
    green -= white;
    blue -= white;
    const auto colour = [colourScale](int value) { return toByte(colourScale * value / 255.0); };
    for (std::size_t i = 0; i < profile.channels.size(); ++i) {
        const Channel& channel = profile.channels[i];
        std::uint8_t& out = channels[i];
        switch (channel.role) {
            case ChannelRole::Dimmer:
                out = toByte(level);
                break;
            case ChannelRole::Red:
                out = colour(red);
                break;
            case ChannelRole::Green:
                out = colour(green);
                break;
            case ChannelRole::Blue:
                out = colour(blue);
                break;
            case ChannelRole::White:
                out = colour(white);
                break;
            case ChannelRole::Level:
                out = level > 0.0 ? toByte(std::max(level, profile.startLevel)) : 0;
                break;
            case ChannelRole::Switch:
                out = level > 0.0 ? 255 : 0;
                break;
            case ChannelRole::Strobe:
                out = state.flashHz > 0.0 && level > 0.0 ? strobeValue(channel, state.flashHz)
                                                         : channel.defaultValue;
                break;
            case ChannelRole::Fixed:
                out = channel.defaultValue;
                break;
        }
    }
}

void renderUniverse(const Patch& patch, const Frame& frame,
                    const std::vector<std::size_t>& fixtures, Universe& slots) {
    slots.fill(0);
    if (!frame.started) {
        return;
    }
    for (std::size_t i : fixtures) {
        const Fixture& fixture = patch.fixtures[i];
        renderFixture(patch.profiles[fixture.profile], frame.devices[i],
                      slots.data() + (fixture.address - 1));
    }
}

std::vector<Universe> renderUniverses(const Patch& patch, const Frame& frame) {
    std::vector<std::vector<std::size_t>> fixtures(patch.outputs.size());
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        fixtures[patch.fixtures[i].output].push_back(i);
    }
    std::vector<Universe> universes(patch.outputs.size());
    for (std::size_t i = 0; i < universes.size(); ++i) {
        renderUniverse(patch, frame, fixtures[i], universes[i]);
    }
    return universes;
}

}  // namespace room

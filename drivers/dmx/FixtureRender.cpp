// Channel values: levels 0..1 become 0..255, rounded to the nearest step.
#include "FixtureRender.h"

#include <algorithm>
#include <cmath>

namespace dmx {

namespace {

std::uint8_t toByte(double fraction) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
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
            case ChannelRole::Fixed:
                out = channel.defaultValue;
                break;
        }
    }
}

}  // namespace dmx

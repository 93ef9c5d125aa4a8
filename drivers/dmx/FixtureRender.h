// One fixture's channels from its state: what each role of its profile puts on the wire.
#ifndef DMX_FIXTURERENDER_H
#define DMX_FIXTURERENDER_H

#include "Patch.h"
#include "Timeline.h"

#include <cstdint>

namespace dmx {

// Writes the profile's channels from channels[0] on. With a dimmer channel the colour goes out
// at full strength and the dimmer carries the level (at level 0 the colour channels are 0 too);
// without one the colour is scaled by it. A white channel takes the part that red, green and blue
// have in common.
void renderFixture(const Profile& profile, const FixtureState& state, std::uint8_t* channels);

}  // namespace dmx

#endif

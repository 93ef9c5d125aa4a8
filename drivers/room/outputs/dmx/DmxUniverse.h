// One DMX universe of 512 slots, and the devices of a frame rendered into it through their
// profiles' channel layouts.
#ifndef ROOM_DMXUNIVERSE_H
#define ROOM_DMXUNIVERSE_H

#include "Frame.h"
#include "Patch.h"

#include <array>
#include <cstdint>
#include <vector>

namespace room {

constexpr std::size_t kSlotCount = 512;
using Universe = std::array<std::uint8_t, kSlotCount>;

// The channels of one fixture from its state; channels points at its first slot.
void renderFixture(const Profile& profile, const FixtureState& state, std::uint8_t* channels);

// The universe of the given fixtures (indices into patch.fixtures and frame.devices): zeros
// before the first tick, then every fixture's channels and 0 on the slots no fixture uses.
void renderUniverse(const Patch& patch, const Frame& frame,
                    const std::vector<std::size_t>& fixtures, Universe& slots);

// Every output's universe of the frame, in patch order.
std::vector<Universe> renderUniverses(const Patch& patch, const Frame& frame);

}  // namespace room

#endif

// One frame of the room: the state of every device of the patch at one instant, as the engine
// works it out (timelines at each device's lead, automatic colour, switches, safety limits).
// Room -> this frame -> every output, which turns it into its own wire format.
#ifndef ROOM_FRAME_H
#define ROOM_FRAME_H

#include "Timeline.h"

#include <memory>
#include <vector>

namespace room {

struct RoomTimelines;

struct Frame {
    // Monotonic seconds at which the frame holds.
    double now = 0.0;
    // False until the host's first tick: the room is dark and outputs send zeros.
    bool started = false;
    // The media time of the picture at now (before any device's lead).
    double mediaTime = 0.0;
    // Ticks arrive: the media time runs (it holds in a pause and before the first tick).
    bool playing = false;
    // Per fixture, in patch order. A flashing fixture without a strobe channel has its level
    // already switched by the flash; one with a strobe channel keeps its level and flashHz.
    std::vector<FixtureState> devices;
    // The timelines the frame was worked out from, for outputs that show what comes next or
    // name the effects (FixtureState::effect indexes their effects). Never changed once made.
    std::shared_ptr<const RoomTimelines> timelines;
};

}  // namespace room

#endif

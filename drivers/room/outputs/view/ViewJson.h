// The view's stream messages as JSON: the room once (names, kinds, places, lead times) and then
// every frame (levels, colours, driving effects, what comes). Frame -> this text -> the page.
#ifndef ROOM_VIEWJSON_H
#define ROOM_VIEWJSON_H

#include "Frame.h"
#include "Patch.h"

#include <string>

namespace room {

// How far ahead the page's strips look.
constexpr double kComingSeconds = 10.0;

// The devices of the patch as the page lays them out.
std::string roomJson(const Patch& patch);
// One frame of the room; the frame's timelines give the effects and what comes.
std::string frameJson(const Patch& patch, const Frame& frame);

}  // namespace room

#endif

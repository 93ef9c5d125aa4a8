// Location terms of the MPEG-V location scheme, as effects, colour messages and patch fixtures
// give them, and the rule by which an effect's location reaches a fixture.
#ifndef ROOM_LOCATION_H
#define ROOM_LOCATION_H

#include <array>
#include <string>

namespace room {

// A left-right, a vertical and a front-back part, each a position name or "*".
struct Location {
    std::array<std::string, 3> parts{"*", "*", "*"};
};

// Reads a full term ("urn:mpeg:mpeg-v:01-SI-LocationCS-NS:left:*:front") or its parts alone
// ("left:*:front"). Empty text, a lone "*" and the namespace with ":*" are every location. False
// (location untouched) when the text has another number of parts or an empty part.
bool parseLocation(const std::string& text, Location& location);

// Part by part, each equal or either one "*".
bool locationsMatch(const Location& a, const Location& b);

}  // namespace room

#endif

// Small building blocks for the room tests: effects as the readers make them, patches of one
// output with a few fixtures, and the universes a room's frame gives.
#ifndef IMMERSA_TESTS_ROOM_ROOMFIXTURES_H
#define IMMERSA_TESTS_ROOM_ROOMFIXTURES_H

#include "Patch.h"
#include "Room.h"
#include "dmx/DmxUniverse.h"

#include <immersa/EffectEntry.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace immersa::test {

// The type of EffectEntry::kind, whichever form it has; EffectKind's names convert to it.
using KindCode = decltype(EffectEntry::kind);

inline EffectEntry makeEffect(KindCode kind, double time,
                              const std::map<std::string, std::string>& attributes) {
    EffectEntry effect;
    effect.kind = kind;
    effect.time = time;
    for (const auto& [name, value] : attributes) {
        effect.setAttribute(name, value);
    }
    return effect;
}

// Owns the entries; pointers() is what the library hands a driver.
struct EffectList {
    std::vector<std::unique_ptr<EffectEntry>> entries;
    EffectList& add(KindCode kind, double time,
                    const std::map<std::string, std::string>& attributes) {
        entries.push_back(std::make_unique<EffectEntry>(makeEffect(kind, time, attributes)));
        return *this;
    }
    std::vector<EffectEntry*> pointers() const {
        std::vector<EffectEntry*> list;
        for (const auto& entry : entries) {
            list.push_back(entry.get());
        }
        return list;
    }
};

// One E1.31 output "room" to 127.0.0.1:port with profiles "par" (dimmer, red, green, blue,
// white), "fan" (level from 20 %), "fog" (switch, 5 s at most) and "heater" (switch, 30 s on and
// 20 s off at least); fixtures are added by the test.
inline room::Patch smallRoomPatch(std::uint16_t port = 5568) {
    using room::ChannelRole;
    room::Patch patch;
    room::Output output;
    output.name = "room";
    output.host = "127.0.0.1";
    output.port = port;
    patch.outputs.push_back(output);
    patch.profiles.push_back({"par",
                              {{ChannelRole::Dimmer, 0},
                               {ChannelRole::Red, 0},
                               {ChannelRole::Green, 0},
                               {ChannelRole::Blue, 0},
                               {ChannelRole::White, 0}}});
    patch.profiles.push_back({"fan", {{ChannelRole::Level, 0}}, 0.2});
    patch.profiles.push_back({"fog", {{ChannelRole::Switch, 0}}, 0.0, 5.0});
    patch.profiles.push_back({"heater", {{ChannelRole::Switch, 0}}, 0.0, 0.0, 30.0, 20.0});
    return patch;
}

inline room::Fixture fixture(const std::string& name, KindCode kind, const std::string& location,
                             int address, std::size_t profile) {
    room::Fixture fixture;
    fixture.name = name;
    fixture.kind = static_cast<std::int32_t>(kind);
    room::parseLocation(location, fixture.location);
    fixture.colourLocation = fixture.location;
    fixture.address = address;
    fixture.profile = profile;
    return fixture;
}

// Every output's universe of the room's frame at now (which advances its safety limits).
inline std::vector<room::Universe> universesAt(room::Room& room, double now) {
    room::Frame frame;
    room.frame(now, frame);
    return room::renderUniverses(room.patch(), frame);
}

}  // namespace immersa::test

#endif

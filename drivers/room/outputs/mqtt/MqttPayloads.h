// What an MQTT device is sent, in Home Assistant's MQTT conventions: the payload of a fixture's
// state on its command topic, and the discovery message that makes it appear in Home Assistant.
// Frame -> these payloads -> MqttLink -> broker.
#ifndef ROOM_MQTTPAYLOADS_H
#define ROOM_MQTTPAYLOADS_H

#include "Patch.h"
#include "Timeline.h"

#include <string>

namespace room {

// The payload of state for the fixture: "0".."100" (a level raised to the profile's start level
// when on), "ON"/"OFF", or {"state":"ON","brightness":0..255,"color":{"r":..,"g":..,"b":..}}
// ({"state":"OFF"} at level 0). A frame before the room started is dark.
std::string mqttPayload(const Fixture& fixture, const Profile& profile, const FixtureState& state,
                        bool started);

// Home Assistant's discovery topic and retained configuration for the fixture on output, under
// prefix ("homeassistant"): a fan (percentage), a switch or a JSON-schema light whose state
// topic is the fixture's topic, so that the device shows what the room sends it.
struct MqttMessage {
    std::string topic;
    std::string payload;
};
MqttMessage mqttDiscovery(const std::string& prefix, const Output& output, const Fixture& fixture);

}  // namespace room

#endif

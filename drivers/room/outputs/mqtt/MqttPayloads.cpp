// Payload texts; the JSON through nlohmann-json so that names in it are escaped as JSON needs.
#include "MqttPayloads.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace room {

namespace {

int toByte(double fraction) {
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
}

// Discovery's object ids take [a-zA-Z0-9_-] only.
std::string objectId(const std::string& text) {
    std::string id;
    for (char c : text) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        id += plain ? c : '_';
    }
    return id;
}

}  // namespace

std::string mqttPayload(const Fixture& fixture, const Profile& profile, const FixtureState& state,
                        bool started) {
    const double level = started ? std::clamp(state.level, 0.0, 1.0) : 0.0;
    switch (fixture.format) {
        case MqttFormat::Percent: {
            const double shown = level > 0.0 ? std::max(level, profile.startLevel) : 0.0;
            // Never 0 for a device that is on: a level under half a percent still runs it.
            const long percent = level > 0.0 ? std::max(1L, std::lround(shown * 100.0)) : 0;
            return std::to_string(percent);
        }
        case MqttFormat::OnOff:
            return level > 0.0 ? "ON" : "OFF";
        case MqttFormat::LightJson:
            break;
    }
    nlohmann::ordered_json light;
    if (level <= 0.0) {
        light["state"] = "OFF";
        return light.dump();
    }
    light["state"] = "ON";
    light["brightness"] = std::max(1, toByte(level));
    light["color"] = {{"r", state.colour.red}, {"g", state.colour.green}, {"b", state.colour.blue}};
    return light.dump();
}

MqttMessage mqttDiscovery(const std::string& prefix, const Output& output, const Fixture& fixture) {
    const std::string id = objectId("immersalib_" + output.name + "_" + fixture.name);
    nlohmann::ordered_json config;
    config["name"] = fixture.name;
    config["unique_id"] = id;
    std::string component;
    switch (fixture.format) {
        case MqttFormat::Percent:
            component = "fan";
            config["command_topic"] = fixture.topic;
            config["percentage_command_topic"] = fixture.topic;
            config["percentage_state_topic"] = fixture.topic;
            break;
        case MqttFormat::OnOff:
            component = "switch";
            config["command_topic"] = fixture.topic;
            config["state_topic"] = fixture.topic;
            break;
        case MqttFormat::LightJson:
            component = "light";
            config["schema"] = "json";
            config["command_topic"] = fixture.topic;
            config["state_topic"] = fixture.topic;
            config["brightness"] = true;
            config["supported_color_modes"] = {"rgb"};
            break;
    }
    config["device"] = {{"identifiers", {objectId("immersalib_" + output.name)}},
                        {"name", "ImmersaLib " + output.name},
                        {"manufacturer", "ImmersaLib"}};
    return {prefix + "/" + component + "/" + id + "/config", config.dump()};
}

}  // namespace room

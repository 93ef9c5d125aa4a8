// What each kind of Home Assistant device is sent for a state, and the discovery message that
// announces it.
#include "mqtt/MqttPayloads.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace room {
namespace {

struct PayloadCase {
    const char* meaning;
    MqttFormat format;
    double level;
    double startLevel;
    bool started;
    std::string payload;
};

TEST(MqttPayloadTest, EachFormatSaysTheLevelAsItsDevicesTakeIt) {
    const Rgb blue{0x1b, 0x2a, 0x49};
    const PayloadCase cases[] = {
        {"a fan at 70 %", MqttFormat::Percent, 0.7, 0.0, true, "70"},
        {"a fan below its start level runs at it", MqttFormat::Percent, 0.1, 0.2, true, "20"},
        {"a fan on at a trace is never sent 0", MqttFormat::Percent, 0.001, 0.0, true, "1"},
        {"a fan off", MqttFormat::Percent, 0.0, 0.2, true, "0"},
        {"a fan before the start is off", MqttFormat::Percent, 0.7, 0.0, false, "0"},
        {"a relay at any level is on", MqttFormat::OnOff, 0.01, 0.0, true, "ON"},
        {"a relay at 0", MqttFormat::OnOff, 0.0, 0.0, true, "OFF"},
        {"a level above 1 is full", MqttFormat::Percent, 1.5, 0.0, true, "100"},
        {"a light at 30 %", MqttFormat::LightJson, 0.3, 0.0, true,
         R"({"state":"ON","brightness":77,"color":{"r":27,"g":42,"b":73}})"},
        {"a light off has no colour", MqttFormat::LightJson, 0.0, 0.0, true, R"({"state":"OFF"})"},
        {"a light on at a trace has brightness 1", MqttFormat::LightJson, 0.001, 0.0, true,
         R"({"state":"ON","brightness":1,"color":{"r":27,"g":42,"b":73}})"},
    };
    for (const PayloadCase& c : cases) {
        Fixture fixture;
        fixture.format = c.format;
        Profile profile;
        profile.startLevel = c.startLevel;
        FixtureState state;
        state.level = c.level;
        state.colour = blue;
        EXPECT_EQ(mqttPayload(fixture, profile, state, c.started), c.payload) << c.meaning;
    }
}

TEST(MqttPayloadTest, DiscoveryAnnouncesAFanASwitchAndALightOnTheirTopics) {
    Output output;
    output.name = "living room";
    struct Case {
        MqttFormat format;
        std::string topic;
        std::string stateField;
    };
    const Case cases[] = {
        {MqttFormat::Percent, "homeassistant/fan/immersalib_living_room_front_fan/config",
         "percentage_state_topic"},
        {MqttFormat::OnOff, "homeassistant/switch/immersalib_living_room_front_fan/config",
         "state_topic"},
        {MqttFormat::LightJson, "homeassistant/light/immersalib_living_room_front_fan/config",
         "state_topic"},
    };
    for (const Case& c : cases) {
        Fixture fixture;
        fixture.name = "front fan";
        fixture.topic = "zigbee2mqtt/fan \"1\"/set";
        fixture.format = c.format;
        const MqttMessage message = mqttDiscovery("homeassistant", output, fixture);
        EXPECT_EQ(message.topic, c.topic);
        const auto config = nlohmann::json::parse(message.payload);
        EXPECT_EQ(config.at("name"), "front fan");
        EXPECT_EQ(config.at("command_topic"), fixture.topic);
        EXPECT_EQ(config.at(c.stateField), fixture.topic);
        EXPECT_EQ(config.at("device").at("identifiers").at(0), "immersalib_living_room");
        EXPECT_EQ(config.contains("schema"), c.format == MqttFormat::LightJson);
    }
}

}  // namespace
}  // namespace room

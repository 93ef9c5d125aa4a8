// MQTT outputs and their fixtures in the patch: every field read, the defaults, and each mistake
// refused with one message naming where and what.
#include "PatchReader.h"

#include <gtest/gtest.h>

namespace room {
namespace {

const char* const kBroker = R"({"name": "ha", "protocol": "mqtt", "broker": "mqtt://127.0.0.1"})";
const char* const kProfiles =
    R"({"name": "plug", "channels": ["switch"]}, {"name": "fan", "channels": ["level"]})";
const char* const kLamp =
    R"({"name": "lamp", "kind": "light", "output": "ha", "profile": "fan", "topic": "lamp/set"})";

std::string patchWith(const std::string& outputs, const std::string& fixtures) {
    return "{\"outputs\": [" + outputs + "], \"profiles\": [" + kProfiles + "], \"fixtures\": [" +
           fixtures + "]}";
}

TEST(MqttPatchTest, ReadsTheBrokerAndEachDevicesTopicAndFormat) {
    const std::string text = patchWith(
        R"({"name": "ha", "protocol": "mqtt", "broker": "mqtts://broker.home:8884/",
            "user": "room", "password-file": "/etc/immersa/mqtt-password", "ca-file": "ca.pem",
            "qos": 1, "retain": true, "max-rate-hz": 2, "discovery": true, "refresh-hz": 10})",
        std::string(kLamp) +
            R"(, {"name": "fog", "kind": "fog", "output": "ha", "profile": "plug",
                 "topic": "fog/set"},
               {"name": "fan", "kind": "wind", "output": "ha", "profile": "fan",
                 "topic": "fan/set", "max-rate-hz": 1},
               {"name": "heater", "kind": "temperature", "output": "ha", "profile": "plug",
                 "topic": "heater/set", "format": "percent"})");
    Patch patch;
    std::string error;
    ASSERT_TRUE(parsePatch(text, "p.json", patch, error)) << error;
    const Output& output = patch.outputs.at(0);
    EXPECT_EQ(output.protocol, Protocol::Mqtt);
    EXPECT_EQ(output.mqtt.host, "broker.home");
    EXPECT_EQ(output.mqtt.port, 8884);
    EXPECT_TRUE(output.mqtt.tls);
    EXPECT_EQ(output.mqtt.user, "room");
    EXPECT_EQ(output.mqtt.passwordFile, "/etc/immersa/mqtt-password");
    EXPECT_EQ(output.mqtt.caFile, "ca.pem");
    EXPECT_EQ(output.mqtt.qos, 1);
    EXPECT_TRUE(output.mqtt.retain);
    EXPECT_EQ(output.mqtt.maxRateHz, 2.0);
    EXPECT_EQ(output.mqtt.discoveryPrefix, "homeassistant");
    EXPECT_EQ(output.refreshHz, 10.0);
    ASSERT_EQ(patch.fixtures.size(), 4u);
    EXPECT_EQ(patch.fixtures[0].topic, "lamp/set");
    EXPECT_EQ(patch.fixtures[0].format, MqttFormat::LightJson);  // a light
    EXPECT_EQ(patch.fixtures[1].format, MqttFormat::OnOff);      // a relay profile
    EXPECT_EQ(patch.fixtures[2].format, MqttFormat::Percent);
    EXPECT_EQ(patch.fixtures[2].maxRateHz, 1.0);
    EXPECT_EQ(patch.fixtures[3].format, MqttFormat::Percent);  // as the patch says
}

TEST(MqttPatchTest, TheDefaultsArePlainMqttQos0UnretainedAt5Hz) {
    Patch patch;
    std::string error;
    ASSERT_TRUE(parsePatch(patchWith(kBroker, kLamp), "p.json", patch, error)) << error;
    const MqttBroker& broker = patch.outputs.at(0).mqtt;
    EXPECT_EQ(broker.port, 1883);
    EXPECT_FALSE(broker.tls);
    EXPECT_EQ(broker.qos, 0);
    EXPECT_FALSE(broker.retain);
    EXPECT_EQ(broker.maxRateHz, 5.0);
    EXPECT_TRUE(broker.discoveryPrefix.empty());
    EXPECT_TRUE(broker.clientId.empty());            // the broker gives one
    EXPECT_EQ(patch.fixtures.at(0).maxRateHz, 0.0);  // the output's
}

TEST(MqttPatchTest, EachMistakeGetsAMessageNamingWhereAndWhat) {
    const auto broker = [](const std::string& fields) {
        return R"({"name": "ha", "protocol": "mqtt", )" + fields + "}";
    };
    const auto lamp = [](const std::string& fields) {
        return R"({"name": "lamp", "kind": "light", "output": "ha", "profile": "fan", )" + fields +
               "}";
    };
    struct Case {
        std::string outputs;
        std::string fixtures;
        std::string message;
    };
    const Case cases[] = {
        {broker(R"("broker": "tcp://127.0.0.1")"), kLamp,
         R"(output "ha": field "broker": needs mqtt://HOST[:PORT] or mqtts://HOST[:PORT])"},
        {broker(R"("broker": "mqtt://127.0.0.1:0")"), kLamp,
         R"(output "ha": field "broker": its port "0" is not 1..65535)"},
        {broker(R"("broker": "mqtt://u:p@127.0.0.1")"), kLamp,
         R"(output "ha": field "broker": needs a host (a name or an IPv4 address), no path or )"
         R"(user: "mqtt://u:p@127.0.0.1")"},
        {broker(R"("broker": "mqtt://h", "password": "x")"), kLamp,
         R"(output "ha": field "password": needs a "user" (MQTT sends a password only with a )"
         R"(user name))"},
        {broker(R"("broker": "mqtt://h", "user": "u", "password": "x", "password-file": "f")"),
         kLamp, R"(output "ha": field "password-file": give either "password" or "password-file")"},
        {broker(R"("broker": "mqtt://h", "ca-file": "ca.pem")"), kLamp,
         R"(output "ha": field "ca-file": is for a broker reached over TLS (mqtts://))"},
        {broker(R"("broker": "mqtt://h", "qos": 3)"), kLamp,
         R"(output "ha": field "qos": 3 is outside 0..2)"},
        {broker(R"("broker": "mqtt://h", "retain": "yes")"), kLamp,
         R"(output "ha": field "retain": needs true or false)"},
        {broker(R"("broker": "mqtt://h", "universe": 1)"), kLamp,
         R"(output "ha": unknown field "universe")"},
        {kBroker, lamp(R"("topic": "lamp/#")"),
         R"(fixture "lamp": field "topic": a topic published to has no wildcard (+, #) and no NUL)"},
        {kBroker, lamp(R"("address": 1, "topic": "t")"),
         R"(fixture "lamp": field "address": is for fixtures on e131 or artnet outputs)"},
        {kBroker, lamp(R"("topic": "t", "pixel-count": 3)"),
         R"(fixture "lamp": field "pixel-count": is for fixtures on wled outputs)"},
        {kBroker, lamp(R"("topic": "t", "format": "rgb")"),
         R"(fixture "lamp": field "format": unknown format "rgb" (percent, on-off, light))"},
        {kBroker, lamp(R"("comment": "no topic")"),
         R"(fixture "lamp": the field "topic" is missing)"},
        {R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1})",
         R"({"name": "lamp", "kind": "light", "output": "room", "profile": "fan", "address": 1,
             "topic": "t"})",
         R"(fixture "lamp": field "topic": is for fixtures on mqtt or wled outputs)"},
    };
    for (const Case& c : cases) {
        Patch patch;
        std::string error;
        EXPECT_FALSE(parsePatch(patchWith(c.outputs, c.fixtures), "p.json", patch, error))
            << c.message;
        EXPECT_EQ(error, "p.json: " + c.message);
    }
}

}  // namespace
}  // namespace room

// The room plug-in from disk, loaded by the library with a patch of Home Assistant devices on a
// real mosquitto: what a subscriber holds at chosen media times of the storm scene is the
// scene's state (the same the E1.31 room shows olad), and stopping leaves every device off.
#include "MosquittoBroker.h"
#include "MqttWatcher.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace immersa::test {
namespace {

const std::string kExamples = IMMERSA_EXAMPLES_DIR;

std::string homeAssistantRoom(const std::string& broker) {
    return R"({"outputs": [{"name": "ha", "protocol": "mqtt", "broker": ")" + broker + R"("}],
      "profiles": [
        {"name": "bulb", "channels": ["dimmer", "red", "green", "blue"]},
        {"name": "fan", "channels": ["level"], "start-level": 20},
        {"name": "shaker", "channels": ["level"]},
        {"name": "plug", "channels": ["switch"], "max-on-seconds": 5}],
      "fixtures": [
        {"name": "par-left", "kind": "light", "location": "left:*:*", "output": "ha",
         "profile": "bulb", "topic": "zigbee2mqtt/par-left/set"},
        {"name": "par-right", "kind": "light", "location": "right:*:*", "output": "ha",
         "profile": "bulb", "topic": "zigbee2mqtt/par-right/set"},
        {"name": "front-fan", "kind": "wind", "location": "center:*:front", "output": "ha",
         "profile": "fan", "topic": "home/fan/percentage/set"},
        {"name": "seat-shaker", "kind": "vibration", "location": "center:bottom:*",
         "output": "ha", "profile": "shaker", "topic": "home/shaker/percentage/set"},
        {"name": "fog-machine", "kind": "fog", "output": "ha", "profile": "plug",
         "topic": "cmnd/fog-plug/POWER"}]})";
}

using States = std::map<std::string, std::string>;

const std::string kDimBlue = R"({"state":"ON","brightness":77,"color":{"r":27,"g":42,"b":73}})";
const std::string kFlash = R"({"state":"ON","brightness":255,"color":{"r":244,"g":247,"b":255}})";

// At 12.1 s a white flash on the left, dim blue on the right, the wind at 70 %, the seats
// shaking at 80 %, no fog; at 13.0 s the flash is over.
const States kAt12_1 = {{"zigbee2mqtt/par-left/set", kFlash},
                        {"zigbee2mqtt/par-right/set", kDimBlue},
                        {"home/fan/percentage/set", "70"},
                        {"home/shaker/percentage/set", "80"},
                        {"cmnd/fog-plug/POWER", "OFF"}};

States waitFor(const MqttWatcher& watcher, const States& expected) {
    States seen;
    for (const auto& [topic, payload] : expected) {
        seen[topic] = watcher.waitFor(topic, payload);
    }
    return seen;
}

TEST(MqttStormTest, TheStormSceneReachesHomeAssistantsDevicesAndStoppingSwitchesThemOff) {
    MosquittoBroker broker;
    MqttWatcher watcher(broker.port());
    InstallationFolder folder;
    folder.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
    folder.writePluginList("room.so;1;");
    std::ofstream(folder.path() + "/room.json") << homeAssistantRoom(broker.url());
    ScopedEnvironment installation("IMMERSA", folder.path());
    ScopedEnvironment noPatchVariable = ScopedEnvironment::unset("IMMERSA_DMX_PATCH");
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere(elsewhere.path());

    auto facade = [] {
        StdoutCapture quiet;
        return std::make_unique<Immersa>(false, false, false, 64, 48);
    }();
    ASSERT_EQ(facade->loadSEMFromDisk((kExamples + "/storm-scene.xml").c_str()), 0);
    for (long tenth = 0; tenth <= 121; ++tenth) {
        facade->playEffectAtTimeAbs(static_cast<double>(tenth) / 10.0);
    }
    EXPECT_EQ(waitFor(watcher, kAt12_1), kAt12_1);
    for (long tenth = 122; tenth <= 130; ++tenth) {
        facade->playEffectAtTimeAbs(static_cast<double>(tenth) / 10.0);
    }
    States at13 = kAt12_1;
    at13["zigbee2mqtt/par-left/set"] = kDimBlue;
    EXPECT_EQ(waitFor(watcher, at13), at13);
    _pair errors{};
    facade->getDeviceErrorMessages(errors);
    EXPECT_EQ(errors.messageCount, 0) << (errors.messageCount > 0 ? errors.messages[0] : "");

    facade.reset();
    const States off = {{"zigbee2mqtt/par-left/set", R"({"state":"OFF"})"},
                        {"zigbee2mqtt/par-right/set", R"({"state":"OFF"})"},
                        {"home/fan/percentage/set", "0"},
                        {"home/shaker/percentage/set", "0"},
                        {"cmnd/fog-plug/POWER", "OFF"}};
    EXPECT_EQ(waitFor(watcher, off), off);
}

}  // namespace
}  // namespace immersa::test

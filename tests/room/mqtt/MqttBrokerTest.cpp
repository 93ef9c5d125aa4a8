// The MQTT output against a real mosquitto on loopback: what a subscriber receives is the
// engine's frame, changes only and at each device's rate; the broker killed and restarted
// mid-play gets the last state, with the rest of the room playing on; a wrong password and an
// unknown authority are one clear message each; Home Assistant's discovery; and a driver ends
// promptly whatever the broker does.
#include "MosquittoBroker.h"
#include "MqttWatcher.h"
#include "PatchReader.h"
#include "RoomDriver.h"
#include "RoomFixtures.h"
#include "UdpReceiver.h"
#include "mqtt/MqttPayloads.h"

#include "support/OutputCapture.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace immersa::test {
namespace {

using room::FrameLoop;
using room::RoomDriver;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The lines of text that contain part.
int linesWith(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A lamp (JSON light), a fan (percent, from 20 %) and a fog relay on one broker; extra is spliced
// into the broker's output, dmx adds an E1.31 output "dmx" with a par on it.
std::string patchText(const std::string& broker, const std::string& extra = "", int dmxPort = 0) {
    std::string outputs =
        R"({"name": "ha", "protocol": "mqtt", "broker": ")" + broker + "\"" + extra + "}";
    std::string fixtures =
        R"({"name": "lamp", "kind": "light", "output": "ha", "profile": "lamp",
            "topic": "room/lamp/set"},
           {"name": "fan", "kind": "wind", "output": "ha", "profile": "fan",
            "topic": "room/fan/set"},
           {"name": "fog", "kind": "fog", "output": "ha", "profile": "fog",
            "topic": "room/fog/set"})";
    if (dmxPort != 0) {
        outputs += R"(, {"name": "dmx", "protocol": "e131", "destination": "127.0.0.1",
                         "universe": 1, "port": )" +
                   std::to_string(dmxPort) + "}";
        fixtures += R"(, {"name": "par", "kind": "light", "output": "dmx", "profile": "lamp",
                          "address": 1})";
    }
    return R"({"outputs": [)" + outputs + R"(], "profiles": [
                 {"name": "lamp", "channels": ["dimmer", "red", "green", "blue"]},
                 {"name": "fan", "channels": ["level"], "start-level": 20},
                 {"name": "fog", "channels": ["switch"]}],
               "fixtures": [)" +
           fixtures + "]}";
}

// Dim blue at 30 % and the fan at 50 % from 0, fog from 0 to 4; at 5 s the lamp goes red at full.
EffectList roomEffects() {
    EffectList effects;
    effects.add(EffectKind::Light, 0.0,
                {{"activate", "true"}, {"intensity-value", "30"}, {"color", "#1B2A49"}});
    effects.add(EffectKind::Wind, 0.0, {{"activate", "true"}, {"intensity-value", "50"}});
    effects.add(EffectKind::Fog, 0.0, {{"activate", "true"}, {"duration", "4"}});
    effects.add(EffectKind::Light, 5.0,
                {{"activate", "true"}, {"intensity-value", "100"}, {"color", "#FF0000"}});
    return effects;
}

const std::string kDimBlue = R"({"state":"ON","brightness":77,"color":{"r":27,"g":42,"b":73}})";
const std::string kRed = R"({"state":"ON","brightness":255,"color":{"r":255,"g":0,"b":0}})";

class MqttBrokerTest : public ::testing::Test {
  protected:
    std::unique_ptr<RoomDriver> startDriver(const std::string& text, double mediaTime) {
        auto driver = std::make_unique<RoomDriver>(dir.write("room.json", text));
        driver->setEffects(effects.pointers());
        driver->playEffectAtTime(mediaTime);
        driver->activateAllDevices(true);
        return driver;
    }

    TempDirectory dir;
    EffectList effects = roomEffects();
};

TEST_F(MqttBrokerTest, ASubscriberReceivesTheEnginesFrameAndOnlyItsChanges) {
    MosquittoBroker broker;
    MqttWatcher watcher(broker.port());
    auto driver = startDriver(patchText(broker.url()), 1.0);
    EXPECT_EQ(watcher.waitFor("room/lamp/set", kDimBlue), kDimBlue);
    EXPECT_EQ(watcher.waitFor("room/fan/set", "50"), "50");
    EXPECT_EQ(watcher.waitFor("room/fog/set", "ON"), "ON");
    // The media time holds at 1.1 s: each device's last message is the engine's frame there.
    sleepMs(300);
    const room::Frame frame = driver->frameAt(FrameLoop::now());
    room::Patch patch;
    std::string error;
    ASSERT_TRUE(room::readPatchFile(dir.path() + "/room.json", patch, error)) << error;
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        const room::Fixture& fixture = patch.fixtures[i];
        EXPECT_EQ(watcher.last(fixture.topic),
                  room::mqttPayload(fixture, patch.profiles[fixture.profile], frame.devices[i],
                                    frame.started))
            << fixture.name;
    }
    // Nothing changes: nothing more is published, however many frames go by.
    const std::size_t seen = watcher.messages().size();
    EXPECT_EQ(seen, 3u) << "one message per device";
    sleepMs(600);
    EXPECT_EQ(watcher.messages().size(), seen);
    // Stopping leaves every device off.
    driver.reset();
    EXPECT_EQ(watcher.waitFor("room/lamp/set", R"({"state":"OFF"})"), R"({"state":"OFF"})");
    EXPECT_EQ(watcher.waitFor("room/fan/set", "0"), "0");
    EXPECT_EQ(watcher.waitFor("room/fog/set", "OFF"), "OFF");
}

TEST_F(MqttBrokerTest, EachDeviceKeepsToItsRateAndItsLastStateArrives) {
    MosquittoBroker broker;
    MqttWatcher watcher(broker.port());
    // The fan ramps from 0 to 100 % over 2 s; the lamp fades up over 2 s at its own 2 Hz.
    effects = EffectList();
    effects.add(EffectKind::Wind, 0.0,
                {{"activate", "true"}, {"intensity-value", "100"}, {"fade", "2"}});
    effects.add(
        EffectKind::Light, 0.0,
        {{"activate", "true"}, {"intensity-value", "100"}, {"fade", "2"}, {"color", "#FFFFFF"}});
    std::string text = patchText(broker.url());
    text.replace(text.find(R"("topic": "room/lamp/set")"), 24,
                 R"("topic": "room/lamp/set", "max-rate-hz": 2)");
    auto driver = startDriver(text, 0.0);
    // A host ticking every 20 ms through 2.5 s of media time.
    const double start = FrameLoop::now();
    for (double t = 0.0; t <= 2.5; t = FrameLoop::now() - start) {
        driver->playEffectAtTime(t);
        sleepMs(20);
    }
    EXPECT_EQ(watcher.waitFor("room/fan/set", "100"), "100");
    const std::string full = R"({"state":"ON","brightness":255,"color":{"r":255,"g":255,"b":255}})";
    EXPECT_EQ(watcher.waitFor("room/lamp/set", full), full);
    struct Rate {
        std::string topic;
        double hz;
    };
    for (const Rate& rate : {Rate{"room/fan/set", 5.0}, Rate{"room/lamp/set", 2.0}}) {
        const auto messages = watcher.messagesOn(rate.topic);
        // It changed all the time: the rate, not the changes, set how many went out.
        EXPECT_GE(messages.size(), static_cast<std::size_t>(2.0 * rate.hz)) << rate.topic;
        EXPECT_LE(messages.size(), static_cast<std::size_t>(2.5 * rate.hz) + 2) << rate.topic;
        for (std::size_t i = 1; i < messages.size(); ++i) {
            // The broker may deliver two at once that left a period apart: a few ms of slack.
            EXPECT_GE(messages[i].at - messages[i - 1].at, 1.0 / rate.hz - 0.03)
                << rate.topic << " message " << i;
            EXPECT_NE(messages[i].payload, messages[i - 1].payload) << "changes only";
        }
    }
}

TEST_F(MqttBrokerTest, ABrokerKilledAndRestartedGetsTheLastStateWhileTheRoomPlaysOn) {
    UdpReceiver dmx;
    auto broker = std::make_unique<MosquittoBroker>();
    const int port = broker->port();
    StderrCapture messages;
    std::unique_ptr<RoomDriver> driver;
    {
        MqttWatcher watcher(port);
        driver = startDriver(patchText(broker->url(), "", dmx.port()), 1.0);
        EXPECT_EQ(watcher.waitFor("room/lamp/set", kDimBlue), kDimBlue);
    }
    broker->stop();
    // A seek past the red at 5 s while the broker is away: the DMX universe goes on at once.
    driver->playEffectAtTime(6.0);
    sleepMs(300);
    int datagrams = 0;
    bool red = false;
    for (auto datagram = dmx.receive(500); !datagram.empty() && datagrams < 40;
         datagram = dmx.receive(500)) {
        ++datagrams;
        red = datagram.size() > 127 && datagram[126] == 255 && datagram[127] == 255;
    }
    EXPECT_EQ(datagrams, 40) << "the E1.31 output kept its frames while the broker was away";
    EXPECT_TRUE(red);
    broker->start();
    MqttWatcher watcher(port);
    // Reconnected within the back-off, every device's current state is sent again.
    EXPECT_EQ(watcher.waitFor("room/lamp/set", kRed, 12000), kRed);
    EXPECT_EQ(watcher.waitFor("room/fan/set", "50"), "50");
    EXPECT_EQ(watcher.waitFor("room/fog/set", "OFF"), "OFF");  // the fog ended at 4 s
    driver.reset();
    const std::string text = messages.text();
    EXPECT_EQ(linesWith(text, "went away"), 1) << text;
    EXPECT_EQ(linesWith(text, "room: "), 1) << text;
}

TEST_F(MqttBrokerTest, AWrongPasswordIsOneClearMessageAndTheRightOneFromAFileWorks) {
    MosquittoBroker broker({"room", "secret"});
    MqttWatcher watcher(broker.port(), "#", "room", "secret");
    {
        StderrCapture messages;
        auto driver =
            startDriver(patchText(broker.url(), R"(, "user": "room", "password": "wrong")"), 1.0);
        sleepMs(1500);
        driver.reset();
        const std::string text = messages.text();
        EXPECT_EQ(linesWith(text, "room: "), 1) << text;
        EXPECT_NE(text.find("output \"ha\": broker \"" + broker.url() +
                            "\" refused the connection: Connection Refused: not authorised. "
                            "(check \"user\" and \"password\"); the rest of the room plays on"),
                  std::string::npos)
            << text;
    }
    EXPECT_TRUE(watcher.messages().empty());
    const std::string file = dir.write("password", "secret\n");
    auto driver = startDriver(
        patchText(broker.url(), R"(, "user": "room", "password-file": ")" + file + "\""), 1.0);
    EXPECT_EQ(watcher.waitFor("room/lamp/set", kDimBlue), kDimBlue);
}

TEST_F(MqttBrokerTest, TlsTakesABrokerOfTheAuthorityAndRefusesAnother) {
    TestCertificates certificates;
    MosquittoBroker broker({"", "", &certificates});
    MqttWatcher watcher(broker.port());
    {
        TestCertificates stranger;
        StderrCapture messages;
        auto driver = startDriver(
            patchText(broker.tlsUrl(), R"(, "ca-file": ")" + stranger.caCertificate + "\""), 1.0);
        sleepMs(1000);
        driver.reset();
        const std::string text = messages.text();
        EXPECT_EQ(linesWith(text, "room: "), 1) << text;
        EXPECT_NE(text.find("cannot be reached"), std::string::npos) << text;
    }
    EXPECT_TRUE(watcher.messages().empty());
    auto driver = startDriver(
        patchText(broker.tlsUrl(), R"(, "ca-file": ")" + certificates.caCertificate + "\""), 1.0);
    EXPECT_EQ(watcher.waitFor("room/lamp/set", kDimBlue), kDimBlue);
}

TEST_F(MqttBrokerTest, DiscoveryAnnouncesEveryDeviceRetained) {
    MosquittoBroker broker;
    {
        MqttWatcher devices(broker.port(), "room/#");
        auto driver = startDriver(patchText(broker.url(), R"(, "discovery": true)"), 1.0);
        EXPECT_EQ(devices.waitFor("room/fan/set", "50"), "50");
    }
    // A Home Assistant that starts later finds the devices on the broker.
    MqttWatcher homeAssistant(broker.port(), "homeassistant/#");
    const auto wait = FrameLoop::now() + 3.0;
    while (homeAssistant.messages().size() < 3 && FrameLoop::now() < wait) {
        sleepMs(20);
    }
    const auto announced = homeAssistant.messages();
    ASSERT_EQ(announced.size(), 3u);
    const std::string topics[] = {"homeassistant/light/immersalib_ha_lamp/config",
                                  "homeassistant/fan/immersalib_ha_fan/config",
                                  "homeassistant/switch/immersalib_ha_fog/config"};
    for (const std::string& topic : topics) {
        const auto on = homeAssistant.messagesOn(topic);
        ASSERT_EQ(on.size(), 1u) << topic;
        EXPECT_TRUE(on[0].retained) << topic;
        EXPECT_TRUE(nlohmann::json::parse(on[0].payload).contains("command_topic")) << topic;
    }
}

TEST_F(MqttBrokerTest, RetainedAtQos1TheLastStatesWaitOnTheBrokerForALateSubscriber) {
    MosquittoBroker broker;
    {
        MqttWatcher devices(broker.port(), "room/#");
        auto driver = startDriver(patchText(broker.url(), R"(, "qos": 1, "retain": true)"), 1.0);
        EXPECT_EQ(devices.waitFor("room/fan/set", "50"), "50");
        EXPECT_EQ(devices.waitFor("room/lamp/set", kDimBlue), kDimBlue);
        driver->playEffectAtTime(6.0);
        EXPECT_EQ(devices.waitFor("room/lamp/set", kRed), kRed);
    }
    MqttWatcher late(broker.port(), "room/#");
    const auto wait = FrameLoop::now() + 3.0;
    while (late.messages().size() < 3 && FrameLoop::now() < wait) {
        sleepMs(20);
    }
    // The driver has gone: what waits is the dark it left.
    EXPECT_EQ(late.last("room/lamp/set"), R"({"state":"OFF"})");
    EXPECT_EQ(late.last("room/fan/set"), "0");
    ASSERT_FALSE(late.messagesOn("room/fog/set").empty());
    EXPECT_TRUE(late.messagesOn("room/fog/set").back().retained);
}

// A broker that takes the connection and never answers, and no broker at all: the frames go on
// and the driver ends at once (the ctest time-out catches a hang).
TEST_F(MqttBrokerTest, ABrokerThatNeverAnswersHoldsNeitherFramesNorTheEnd) {
    SilentListener silent;
    for (const std::string& url : {"mqtt://127.0.0.1:" + std::to_string(silent.port()),
                                   "mqtt://127.0.0.1:" + std::to_string(unusedPort())}) {
        UdpReceiver dmx;
        StderrCapture quiet;
        auto driver = startDriver(patchText(url, "", dmx.port()), 1.0);
        int datagrams = 0;
        while (datagrams < 20 && !dmx.receive(500).empty()) {
            ++datagrams;
        }
        EXPECT_EQ(datagrams, 20) << url;
        driver.reset();
    }
}

}  // namespace
}  // namespace immersa::test

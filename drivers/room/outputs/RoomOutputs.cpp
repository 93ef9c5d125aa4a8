// Every E1.31 universe goes to one E131Output, every Art-Net universe to one ArtNetOutput and
// every WLED strip to one WledOutput, all sending from one socket; each MQTT broker has an
// output of its own.
#include "RoomOutputs.h"

#include "MessageText.h"

#include "artnet/ArtNetOutput.h"
#include "e131/E131Output.h"
#include "wled/WledOutput.h"
#ifdef IMMERSA_ROOM_MQTT
#include "mqtt/MqttOutput.h"
#endif
#include "view/ViewOutput.h"

namespace room {

namespace {

// One output per broker. A build without libmosquitto (the Windows build) has none: the patch
// still reads, and the room says once that its MQTT devices stay dark.
void addMqttOutputs(const Patch& patch, const std::vector<std::size_t>& brokers,
                    const std::string& patchName, const ProblemSink& problems,
                    std::vector<std::unique_ptr<RoomOutput>>& outputs) {
#ifdef IMMERSA_ROOM_MQTT
    for (std::size_t index : brokers) {
        outputs.push_back(std::make_unique<MqttOutput>(patch, index, patchName, problems));
    }
#else
    (void)outputs;
    if (!brokers.empty() && problems) {
        problems(escaped(patchName) + ": output " + quoted(patch.outputs[brokers.front()].name) +
                 ": this build has no MQTT output; its devices stay dark");
    }
#endif
}

}  // namespace

std::vector<std::unique_ptr<RoomOutput>> makeRoomOutputs(const Patch& patch,
                                                         const std::string& patchName,
                                                         const ProblemSink& problems) {
    std::vector<std::size_t> e131;
    std::vector<std::size_t> artNet;
    std::vector<std::size_t> wled;
    std::vector<std::size_t> mqtt;
    for (std::size_t i = 0; i < patch.outputs.size(); ++i) {
        switch (patch.outputs[i].protocol) {
            case Protocol::E131:
                e131.push_back(i);
                break;
            case Protocol::ArtNet:
                artNet.push_back(i);
                break;
            case Protocol::Wled:
                wled.push_back(i);
                break;
            case Protocol::Mqtt:
                mqtt.push_back(i);
                break;
        }
    }
    auto socket = std::make_shared<SharedUdpSocket>();
    std::vector<std::unique_ptr<RoomOutput>> outputs;
    if (!e131.empty()) {
        outputs.push_back(
            std::make_unique<E131Output>(patch, std::move(e131), patchName, socket, problems));
    }
    if (!artNet.empty()) {
        outputs.push_back(
            std::make_unique<ArtNetOutput>(patch, std::move(artNet), patchName, socket, problems));
    }
    if (!wled.empty()) {
        outputs.push_back(
            std::make_unique<WledOutput>(patch, std::move(wled), patchName, socket, problems));
    }
    addMqttOutputs(patch, mqtt, patchName, problems, outputs);
    if (patch.view.enabled) {
        outputs.push_back(std::make_unique<ViewOutput>(patch, problems));
    }
    return outputs;
}

}  // namespace room

// Every E1.31 universe goes to one E131Output and every Art-Net universe to one ArtNetOutput;
// they send from one socket.
#include "RoomOutputs.h"

#include "artnet/ArtNetOutput.h"
#include "e131/E131Output.h"
#include "view/ViewOutput.h"

namespace room {

std::vector<std::unique_ptr<RoomOutput>> makeRoomOutputs(const Patch& patch,
                                                         const std::string& patchName,
                                                         const ProblemSink& problems) {
    std::vector<std::size_t> e131;
    std::vector<std::size_t> artNet;
    for (std::size_t i = 0; i < patch.outputs.size(); ++i) {
        (patch.outputs[i].protocol == Protocol::E131 ? e131 : artNet).push_back(i);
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
    if (patch.view.enabled) {
        outputs.push_back(std::make_unique<ViewOutput>(patch, problems));
    }
    return outputs;
}

}  // namespace room

// The E1.31 (sACN) output: every E1.31 universe of the patch, and for synchronised universes one
// synchronisation packet after each frame's data, to where the synchronisation universe's own
// output goes and to every other unicast receiver synchronised to it; at the end of a run,
// E1.31's stream-terminated packets.
#ifndef ROOM_E131OUTPUT_H
#define ROOM_E131OUTPUT_H

#include "dmx/DmxOutput.h"

#include <map>

namespace room {

class E131Output : public DmxOutput {
  public:
    // E1.31 asks for three stream-terminated packets.
    static constexpr int kTerminatedPackets = 3;

    using DmxOutput::DmxOutput;

  protected:
    void sendUniverse(Destination& destination, const Universe& slots) override;
    void afterFrame(const std::vector<std::size_t>& sent) override;
    void endStream() override;

  private:
    void sendData(Destination& destination, const Universe& slots, std::uint8_t options);

    // per source (CID) and synchronisation universe
    std::map<std::pair<std::array<std::uint8_t, 16>, std::uint16_t>, std::uint8_t> syncSequences_;
};

}  // namespace room

#endif

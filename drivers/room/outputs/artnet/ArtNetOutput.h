// The Art-Net output: every Art-Net universe of the patch as ArtDmx, and where universes are
// synchronised one ArtSync after each frame's data to every node that received them.
#ifndef ROOM_ARTNETOUTPUT_H
#define ROOM_ARTNETOUTPUT_H

#include "dmx/DmxOutput.h"

namespace room {

class ArtNetOutput : public DmxOutput {
  public:
    using DmxOutput::DmxOutput;

  protected:
    void sendUniverse(Destination& destination, const Universe& slots) override;
    void afterFrame(const std::vector<std::size_t>& sent) override;
};

}  // namespace room

#endif

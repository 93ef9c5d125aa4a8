// The WLED output: every WLED strip of the patch, its pixels rendered from the frame's lights
// (each fixture a range of pixels, an ambient strip one range per picture region) and sent at
// the strip's refresh rate over DDP or WLED's UDP realtime protocol; at the end of a run, dark
// frames. A strip given by host name is looked up once on the output's resolver thread, and sends
// nothing until its address is known.
#ifndef ROOM_WLEDOUTPUT_H
#define ROOM_WLEDOUTPUT_H

#include "Frame.h"
#include "Patch.h"
#include "RoomOutput.h"
#include "net/UdpDestinations.h"

#include <memory>
#include <string>
#include <vector>

namespace room {

// The strip's pixels (3 bytes each, RGB) for the frame: each fixture's colour at its level on
// its range, the rest dark; all dark before the room started.
void renderStrip(const Patch& patch, const Frame& frame, const std::vector<std::size_t>& fixtures,
                 int pixels, std::vector<std::uint8_t>& rgb);

class WledOutput : public RoomOutput {
  public:
    static constexpr int kDarkFrames = 3;

    // outputs: the indices into patch.outputs of the strips; patch must outlive the output.
    WledOutput(const Patch& patch, std::vector<std::size_t> outputs, std::string patchName,
               std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems);
    WledOutput(const WledOutput&) = delete;
    WledOutput& operator=(const WledOutput&) = delete;

    bool open(std::string& error) override;
    void begin(double now) override;
    double nextDue() const override;
    void send(const Frame& frame) override;
    void end() override;

  private:
    struct Strip : UdpDestination {
        std::uint8_t sequence = 0;
        double nextDue = 0.0;
        std::vector<std::uint8_t> rgb;
    };

    void sendStrip(Strip& strip);

    const Patch& patch_;
    UdpDestinations<Strip> strips_;
};

}  // namespace room

#endif

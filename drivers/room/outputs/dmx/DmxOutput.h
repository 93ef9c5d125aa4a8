// The part that E1.31 and Art-Net share: each output of the patch is one DMX universe at its own
// refresh rate, rendered from the frame's devices and sent as a datagram (receivers drop a source
// after 2.5 s of silence, so every frame goes out); at the end of a run, zeros. Destinations given
// as host names are looked up once, on a resolver thread of the output's, so that no start waits
// for a resolver; until its address is known a universe sends nothing. The protocols add their
// packets (E131Output, ArtNetOutput).
#ifndef ROOM_DMXOUTPUT_H
#define ROOM_DMXOUTPUT_H

#include "DmxUniverse.h"
#include "RoomOutput.h"
#include "net/UdpDestinations.h"

#include <memory>
#include <string>
#include <vector>

namespace room {

class DmxOutput : public RoomOutput {
  public:
    // Frames sent as zeros when a run ends, before a protocol's end-of-stream packets.
    static constexpr int kZeroFrames = 3;

    // outputs: the indices into patch.outputs this output sends; patchName names the patch in
    // messages. patch must outlive the output.
    DmxOutput(const Patch& patch, std::vector<std::size_t> outputs, std::string patchName,
              std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems);
    DmxOutput(const DmxOutput&) = delete;
    DmxOutput& operator=(const DmxOutput&) = delete;

    bool open(std::string& error) override;
    void begin(double now) override;
    double nextDue() const override;
    void send(const Frame& frame) override;
    void end() override;

  protected:
    struct Destination : UdpDestination {
        std::uint8_t sequence = 0;
        bool fresh = true;  // nothing sent yet in this run
        double nextDue = 0.0;
    };

    // One universe's data packet (or packets) to its destination.
    virtual void sendUniverse(Destination& destination, const Universe& slots) = 0;
    // After the data of one frame: sent holds the destinations whose data went out.
    virtual void afterFrame(const std::vector<std::size_t>& sent) { (void)sent; }
    // After the zeros at the end of a run.
    virtual void endStream() {}

    // Sends one datagram to the destination's address and port; the first failure in a run is
    // reported.
    bool sendPacket(Destination& destination, const std::uint8_t* bytes, std::size_t size);
    // The same to another address on the destination's port (a multicast group), reported as
    // the destination's.
    bool sendPacketTo(Destination& destination, const Ipv4Address& address,
                      const std::uint8_t* bytes, std::size_t size);
    // The destination's address is known (looked up by now).
    bool ready(std::size_t index) { return destinations_.ready(index); }

    UdpDestinations<Destination> destinations_;

  private:
    void sendZeros();

    const Patch& patch_;
    std::vector<std::size_t> sent_;
};

}  // namespace room

#endif

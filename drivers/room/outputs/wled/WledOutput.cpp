// Strips at their own rates from the one frame loop; the packets of a frame go out together.
#include "WledOutput.h"

#include "WledPackets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace room {

void renderStrip(const Patch& patch, const Frame& frame, const std::vector<std::size_t>& fixtures,
                 int pixels, std::vector<std::uint8_t>& rgb) {
    rgb.assign(3 * static_cast<std::size_t>(pixels), 0);
    if (!frame.started) {
        return;
    }
    for (std::size_t i : fixtures) {
        const Fixture& fixture = patch.fixtures[i];
        const FixtureState& state = frame.devices[i];
        const double level = std::clamp(state.level, 0.0, 1.0);
        const auto scaled = [level](std::uint8_t value) {
            return static_cast<std::uint8_t>(std::lround(level * value));
        };
        const std::uint8_t colour[3] = {scaled(state.colour.red), scaled(state.colour.green),
                                        scaled(state.colour.blue)};
        for (int pixel = fixture.firstPixel; pixel < fixture.firstPixel + fixture.pixelCount;
             ++pixel) {
            std::copy(colour, colour + 3, rgb.begin() + 3 * pixel);
        }
    }
}

WledOutput::WledOutput(const Patch& patch, std::vector<std::size_t> outputs, std::string patchName,
                       std::shared_ptr<SharedUdpSocket> socket, ProblemSink problems)
    : patch_(patch),
      strips_(patch, outputs, std::move(patchName), "the room sends nothing to this strip",
              std::move(socket), std::move(problems)) {}

bool WledOutput::open(std::string& error) {
    return strips_.open(error);
}

void WledOutput::sendStrip(Strip& strip) {
    const std::vector<Packet> packets =
        strip.output.wled.protocol == WledProtocol::Ddp
            ? ddpPackets(strip.rgb, strip.sequence)
            : wledRealtimePackets(strip.rgb,
                                  static_cast<std::uint8_t>(strip.output.wled.timeoutSeconds));
    for (const Packet& packet : packets) {
        strips_.send(strip, strip.address, packet.data(), packet.size());
    }
}

void WledOutput::begin(double now) {
    for (Strip& strip : strips_) {
        strip.reported = false;
        strip.nextDue = now;
    }
}

double WledOutput::nextDue() const {
    double earliest = std::numeric_limits<double>::infinity();
    for (const Strip& strip : strips_) {
        earliest = std::min(earliest, strip.nextDue);
    }
    return earliest;
}

void WledOutput::send(const Frame& frame) {
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        Strip& strip = strips_[i];
        if (strip.nextDue > frame.now) {
            continue;
        }
        if (strips_.ready(i)) {
            renderStrip(patch_, frame, strip.fixtures, strip.output.wled.pixels, strip.rgb);
            sendStrip(strip);
        }
        const double period = 1.0 / strip.output.refreshHz;
        const double next = strip.nextDue + period;
        strip.nextDue = next > frame.now ? next : frame.now + period;
    }
}

void WledOutput::end() {
    for (int frame = 0; frame < kDarkFrames; ++frame) {
        if (frame > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        for (std::size_t i = 0; i < strips_.size(); ++i) {
            if (strips_.ready(i)) {
                strips_[i].rgb.assign(3 * static_cast<std::size_t>(strips_[i].output.wled.pixels),
                                      0);
                sendStrip(strips_[i]);
            }
        }
    }
}

}  // namespace room

// Strips at their own rates from the one frame loop; the packets of a frame go out together.
#include "WledOutput.h"

#include "MessageText.h"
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
      patchName_(std::move(patchName)),
      socket_(std::move(socket)),
      problems_(std::move(problems)) {
    std::vector<std::string> hosts;
    for (std::size_t index : outputs) {
        Strip strip;
        strip.output = patch.outputs[index];
        strip.fixtures = fixturesOn(patch, index);
        hosts.push_back(strip.output.host);
        strips_.push_back(std::move(strip));
    }
    lookups_ = std::make_unique<HostLookups>(std::move(hosts));
}

bool WledOutput::open(std::string& error) {
    if (!socket_->open(error)) {
        return false;
    }
    // strips_[i].output never changes after construction: read on the resolver thread.
    lookups_->start([this](std::size_t i, const std::string& reason) {
        const Output& output = strips_[i].output;
        problems_(hostNotFound(patchName_, output.name, output.host, reason,
                               "the room sends nothing to this strip"));
    });
    return true;
}

bool WledOutput::ready(std::size_t index) {
    Strip& strip = strips_[index];
    if (!strip.known) {
        strip.known = lookups_->known(index, strip.address);
    }
    return strip.known;
}

void WledOutput::sendStrip(Strip& strip) {
    const std::vector<Packet> packets =
        strip.output.wled.protocol == WledProtocol::Ddp
            ? ddpPackets(strip.rgb, strip.sequence)
            : wledRealtimePackets(strip.rgb,
                                  static_cast<std::uint8_t>(strip.output.wled.timeoutSeconds));
    for (const Packet& packet : packets) {
        std::string error;
        if (!socket_->sender().send(strip.address, strip.output.port, packet.data(), packet.size(),
                                    error) &&
            !strip.reported) {
            strip.reported = true;
            problems_("output " + quoted(strip.output.name) + ": cannot send: " + error);
        }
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
        if (ready(i)) {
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
            if (ready(i)) {
                strips_[i].rgb.assign(3 * static_cast<std::size_t>(strips_[i].output.wled.pixels),
                                      0);
                sendStrip(strips_[i]);
            }
        }
    }
}

}  // namespace room

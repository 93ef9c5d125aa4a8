// Payloads per frame, posted to the link; discovery messages made once from the patch.
#include "MqttOutput.h"

#include "MessageText.h"
#include "MqttPayloads.h"

namespace room {

MqttOutput::MqttOutput(const Patch& patch, std::size_t output, const std::string& patchName,
                       ProblemSink problems)
    : patch_(patch), output_(patch.outputs[output]) {
    std::vector<MqttLink::Device> devices;
    std::vector<MqttLink::Announcement> announcements;
    for (std::size_t i = 0; i < patch.fixtures.size(); ++i) {
        const Fixture& fixture = patch.fixtures[i];
        if (fixture.output != output) {
            continue;
        }
        fixtures_.push_back(i);
        devices.push_back(
            {fixture.topic, fixture.maxRateHz > 0.0 ? fixture.maxRateHz : output_.mqtt.maxRateHz});
        if (!output_.mqtt.discoveryPrefix.empty()) {
            MqttMessage message = mqttDiscovery(output_.mqtt.discoveryPrefix, output_, fixture);
            announcements.push_back({std::move(message.topic), std::move(message.payload)});
        }
    }
    link_ = std::make_unique<MqttLink>(
        output_.mqtt, escaped(patchName) + ": output " + quoted(output_.name), std::move(devices),
        std::move(announcements), std::move(problems));
}

bool MqttOutput::open(std::string& error) {
    return link_->start(error);
}

void MqttOutput::begin(double now) {
    nextDue_ = now;
}

void MqttOutput::send(const Frame& frame) {
    for (std::size_t k = 0; k < fixtures_.size(); ++k) {
        const Fixture& fixture = patch_.fixtures[fixtures_[k]];
        link_->post(k, mqttPayload(fixture, patch_.profiles[fixture.profile],
                                   frame.devices[fixtures_[k]], frame.started));
    }
    const double period = 1.0 / output_.refreshHz;
    // After a stall, go on from now instead of catching up.
    nextDue_ = nextDue_ + period > frame.now ? nextDue_ + period : frame.now + period;
}

void MqttOutput::end() {
    for (std::size_t k = 0; k < fixtures_.size(); ++k) {
        const Fixture& fixture = patch_.fixtures[fixtures_[k]];
        link_->post(k,
                    mqttPayload(fixture, patch_.profiles[fixture.profile], FixtureState{}, false));
    }
    link_->flush();
}

}  // namespace room

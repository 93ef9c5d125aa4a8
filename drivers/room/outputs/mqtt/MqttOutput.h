// The MQTT output: the devices of one broker (smart plugs, fans, heaters, lights in Home
// Assistant, Zigbee2MQTT or Tasmota), each sent its state on its own command topic. The frame
// thread works out each device's payload at the output's refresh rate and posts it to the link,
// whose thread publishes the changes at the devices' rates; the broker being away never holds a
// frame.
#ifndef ROOM_MQTTOUTPUT_H
#define ROOM_MQTTOUTPUT_H

#include "MqttLink.h"
#include "RoomOutput.h"

#include <memory>
#include <string>
#include <vector>

namespace room {

class MqttOutput : public RoomOutput {
  public:
    // output: the index into patch.outputs of the broker; patch must outlive the output.
    MqttOutput(const Patch& patch, std::size_t output, const std::string& patchName,
               ProblemSink problems);

    bool open(std::string& error) override;
    void begin(double now) override;
    double nextDue() const override { return nextDue_; }
    void send(const Frame& frame) override;
    // Every device dark, delivered whatever the rates.
    void end() override;

  private:
    const Patch& patch_;
    const Output& output_;
    std::vector<std::size_t> fixtures_;  // the fixtures on this broker, in patch order
    std::unique_ptr<MqttLink> link_;
    double nextDue_ = 0.0;
};

}  // namespace room

#endif

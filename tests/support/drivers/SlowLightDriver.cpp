// A test light driver (device type 100) that takes its time over every colour frame: it writes
// each call to the probe journal, as the probe drivers do, and colorFrameDone returns only after
// 20 ms. A threaded colour controller sends colours while it holds its frame lock, so with this
// driver every frame keeps the controller busy well past the host's wait of 1 ms.
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

class SlowLightDriver : public DeviceInterface {
  public:
    void setColor(std::string location, int red, int green, int blue) override {
        writeProbeJournal("slowlight setColor " + location + " " + std::to_string(red) + " " +
                          std::to_string(green) + " " + std::to_string(blue));
    }
    void colorFrameDone() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        writeProbeJournal("slowlight colorFrameDone");
    }
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(100);
    }
};

}  // namespace

IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new SlowLightDriver();
}

// A light driver for the controller benchmarks: it declares device type 100, does nothing with the
// colours, and counts the frames it was told of, so that a benchmark knows when a threaded
// controller has sent a frame. The benchmark reads the count through countingLightFramesDone,
// from its own load of this same file.
#include <immersa/DeviceInterface.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

std::atomic<long> framesDone{0};

class CountingLightDriver : public DeviceInterface {
  public:
    void colorFrameDone() override { framesDone.fetch_add(1, std::memory_order_release); }
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(100);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new CountingLightDriver();
}

extern "C" __attribute__((visibility("default"))) long countingLightFramesDone() {
    return framesDone.load(std::memory_order_acquire);
}

// A test driver that talks on standard output from a thread of its own, as a driver's window or
// network thread may: from construction to destruction it writes the line "chatter" again and
// again, each line in one piece. A host's own lines must come out whole in between.
#include <immersa/DeviceInterface.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

namespace {

class ChatterDriver : public DeviceInterface {
  public:
    ChatterDriver() {
        thread_ = std::thread([this] {
            while (!stop_) {
                std::cout << "chatter\n" << std::flush;
            }
        });
    }
    ~ChatterDriver() override {
        stop_ = true;
        thread_.join();
    }
    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(300);
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new ChatterDriver();
}

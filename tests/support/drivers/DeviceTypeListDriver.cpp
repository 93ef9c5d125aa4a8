// A light driver that does something other than append to the device-type list it is given:
// DEVICE_TYPES_REPLACED points the library's pointer at a list of its own (declaring 100, that is
// automatic colour, and 300), DEVICE_TYPES_NULLED sets it to null. Either way the list the library
// handed out is the library's to free, and the driver's own list is not the library's.
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class DeviceTypeListDriver : public DeviceInterface {
  public:
    ~DeviceTypeListDriver() override { writeProbeJournal(std::string(kName) + " destroyed"); }

    void getDeviceTypes(std::vector<std::int32_t>*& deviceTypes) override {
        deviceTypes->push_back(200);  // overridden by what follows
#if defined(DEVICE_TYPES_REPLACED)
        deviceTypes = &ownTypes_;
#elif defined(DEVICE_TYPES_NULLED)
        deviceTypes = nullptr;
#endif
    }

    void setColor(std::string location, int, int, int) override {
        writeProbeJournal(std::string(kName) + " setColor " + location);
    }
    void activateDevice(unsigned int deviceType, bool) override {
        writeProbeJournal(std::string(kName) + " activateDevice " + std::to_string(deviceType));
    }

  private:
#if defined(DEVICE_TYPES_REPLACED)
    static constexpr const char* kName = "replacer";
#else
    static constexpr const char* kName = "nuller";
#endif
    // A member, not a heap block of its own: freeing it would be a fault of the library.
    std::vector<std::int32_t> ownTypes_{100, 300};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new DeviceTypeListDriver();
}

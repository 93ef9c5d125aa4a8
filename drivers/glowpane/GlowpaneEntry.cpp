// The plug-in's exports: the entry functions through which the library (and other hosts) create
// the simulation driver. Nothing else leaves the plug-in, and no exception crosses its boundary.
#include "debugInterface.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

DeviceInterface* createDriver(std::vector<EffectEntry*> effects) {
    try {
        return new debugInterface(std::move(effects));
    } catch (...) {
        return nullptr;  // out of memory: the library registers nothing
    }
}

}  // namespace

// The library calls this one; its argument (the library's driverFlag) means nothing here.
IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_b_InitDeviceDriver(bool driverFlag) {
    (void)driverFlag;
    return createDriver({});
}

// The same function under a second name.
IMMERSA_DRIVER_EXPORT __attribute__((alias("ctor_b_InitDeviceDriver"))) DeviceInterface*
ctor_c_InitDeviceDriver(bool driverFlag);

// A driver that already holds a list of effects (which stay the caller's).
IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_a_InitDeviceDriver(std::int32_t unused,
                                                               std::vector<EffectEntry*> effects) {
    (void)unused;
    return createDriver(std::move(effects));
}

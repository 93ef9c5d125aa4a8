// The entry functions through which the library (and other hosts) create a plug-in's driver, the
// same in every plug-in. Include it in exactly one source of a plug-in (its entry file), which
// defines makeDriver; nothing else leaves the plug-in, and no exception crosses its boundary.
#ifndef IMMERSA_DRIVERS_DRIVERENTRY_H
#define IMMERSA_DRIVERS_DRIVERENTRY_H

#include <immersa/DeviceInterface.h>

#include <cstdint>
#include <new>
#include <vector>

namespace immersa::drivers {

// The plug-in's driver, holding effects (which stay the caller's). Defined by the plug-in; it may
// throw, and the entry functions then return none.
DeviceInterface* makeDriver(std::vector<EffectEntry*> effects);

namespace entry {

inline DeviceInterface* createDriver(std::vector<EffectEntry*> effects) {
    try {
        return makeDriver(std::move(effects));
    } catch (...) {
        return nullptr;  // out of memory: the library registers nothing
    }
}

}  // namespace entry
}  // namespace immersa::drivers

// The library calls this one; its argument (the library's driverFlag) means nothing here.
IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_b_InitDeviceDriver(bool driverFlag) {
    (void)driverFlag;
    return immersa::drivers::entry::createDriver({});
}

// The same function under a second name.
IMMERSA_DRIVER_EXPORT __attribute__((alias("ctor_b_InitDeviceDriver"))) DeviceInterface*
ctor_c_InitDeviceDriver(bool driverFlag);

// A driver that already holds a list of effects (which stay the caller's).
IMMERSA_DRIVER_EXPORT DeviceInterface* ctor_a_InitDeviceDriver(std::int32_t unused,
                                                               std::vector<EffectEntry*> effects) {
    (void)unused;
    return immersa::drivers::entry::createDriver(std::move(effects));
}

#endif

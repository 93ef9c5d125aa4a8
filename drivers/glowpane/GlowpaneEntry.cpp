// The plug-in's exports: the entry functions through which the library (and other hosts) create
// the simulation driver (drivers/common/DriverEntry.h).
#include "common/DriverEntry.h"

#include "debugInterface.h"

DeviceInterface* immersa::drivers::makeDriver(std::vector<EffectEntry*> effects) {
    return new debugInterface(std::move(effects));
}

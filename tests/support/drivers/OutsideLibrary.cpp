// A library that a test keeps outside the "plugins" folder and names in "plugins.csv" by a path
// that leads there. Its constructor runs the moment the system loads it, before any entry function
// is looked up, and leaves a line in the probe journal: the trace of a load that must not happen.
#include "ProbeJournal.h"

#include <immersa/DeviceInterface.h>

namespace {

__attribute__((constructor)) void leaveTrace() {
    writeProbeJournal("outside library loaded");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) DeviceInterface* ctor_b_InitDeviceDriver(bool) {
    return new DeviceInterface();
}

// The plug-in's exports: the entry functions through which the library creates the DMX driver.
// The patch is "dmx-patch.json" in the installation folder (the folder above plugins/, beside
// "plugins.csv"), or the file the environment variable IMMERSA_DMX_PATCH names. Nothing else
// leaves the plug-in, and no exception crosses its boundary.
#include "DmxDriver.h"
#include "OwnModule.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::string patchPath() {
    const char* named = std::getenv("IMMERSA_DMX_PATCH");
    if (named != nullptr && *named != '\0') {
        return named;
    }
    std::string module;
    if (!dmx::findOwnModule(module)) {
        return "dmx-patch.json";
    }
    // .../plugins/dmx.so -> .../dmx-patch.json
    const std::size_t file = module.find_last_of("/\\");
    const std::string plugins = file == std::string::npos ? std::string() : module.substr(0, file);
    const std::size_t parent = plugins.find_last_of("/\\");
    return (parent == std::string::npos ? std::string() : plugins.substr(0, parent + 1)) +
           "dmx-patch.json";
}

DeviceInterface* createDriver(std::vector<EffectEntry*> effects) {
    try {
        return new dmx::DmxDriver(patchPath(), std::move(effects));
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

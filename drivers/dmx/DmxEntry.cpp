// The plug-in's exports (drivers/common/DriverEntry.h) and where the driver finds its patch: the
// file the environment variable IMMERSA_DMX_PATCH names, else "dmx-patch.json" beside the
// "plugins.csv" the library uses (the first folder of its search that holds one), else beside
// the plug-in's own installation folder (the folder above plugins/). One line says which.
#include "common/DriverEntry.h"
#include "common/ListFolder.h"

#include "DmxDriver.h"
#include "MessageText.h"
#include "OwnModule.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

std::string patchPath() {
    const char* named = std::getenv("IMMERSA_DMX_PATCH");
    if (named != nullptr && *named != '\0') {
        return named;
    }
    const std::string listFolder = immersa::drivers::findListFolder();
    if (!listFolder.empty()) {
        return (std::filesystem::path(listFolder) / "dmx-patch.json").string();
    }
    std::string module;
    if (!immersa::drivers::findOwnModule(module)) {
        return "dmx-patch.json";
    }
    // .../plugins/dmx.so -> .../dmx-patch.json
    return (std::filesystem::path(module).parent_path().parent_path() / "dmx-patch.json").string();
}

}  // namespace

DeviceInterface* immersa::drivers::makeDriver(std::vector<EffectEntry*> effects) {
    const std::string path = patchPath();
    std::cerr << "dmx: the patch is " + dmx::escaped(path) + "\n" << std::flush;
    return new dmx::DmxDriver(path, std::move(effects));
}

// The plug-in's exports (drivers/common/DriverEntry.h) and where the driver finds its patch: the
// file the environment variable IMMERSA_ROOM names, else "room.json" in the room's folder (the
// first folder of the library's search that holds a "plugins.csv", else the folder above the
// plug-in's plugins/). Rooms set up under the older names keep working: without a room.json,
// the file IMMERSA_DMX_PATCH names, else "dmx-patch.json" in that folder. One line says which.
#include "common/DriverEntry.h"
#include "common/ListFolder.h"

#include "MessageText.h"
#include "OwnModule.h"
#include "RoomDriver.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path roomFolder() {
    const std::string listFolder = immersa::drivers::findListFolder();
    if (!listFolder.empty()) {
        return listFolder;
    }
    std::string module;
    if (!immersa::drivers::findOwnModule(module)) {
        return {};
    }
    // .../plugins/room.so -> ...
    return std::filesystem::path(module).parent_path().parent_path();
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string patchPath() {
    const std::string named = immersa::drivers::environmentVariable("IMMERSA_ROOM");
    if (!named.empty()) {
        return named;
    }
    const std::filesystem::path folder = roomFolder();
    const std::filesystem::path room = folder / "room.json";
    if (fileExists(room)) {
        return room.string();
    }
    const std::string namedBefore = immersa::drivers::environmentVariable("IMMERSA_DMX_PATCH");
    if (!namedBefore.empty()) {
        return namedBefore;
    }
    const std::filesystem::path before = folder / "dmx-patch.json";
    // Neither there: the message names the file a room is set up with today.
    return fileExists(before) ? before.string() : room.string();
}

}  // namespace

DeviceInterface* immersa::drivers::makeDriver(std::vector<EffectEntry*> effects) {
    std::string module;
    if (immersa::drivers::findOwnModule(module) &&
        std::filesystem::path(module).stem().string() == "dmx") {
        std::cerr << "room: " + room::escaped(module) +
                         " is the room driver under its former name; name room" +
                         std::filesystem::path(module).extension().string() +
                         " in plugins.csv instead\n"
                  << std::flush;
    }
    const std::string path = patchPath();
    std::cerr << "room: the patch is " + room::escaped(path) + "\n" << std::flush;
    return new room::RoomDriver(path, std::move(effects));
}

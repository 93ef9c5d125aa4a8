// Where the real plug-in, loaded from disk, finds its patch: IMMERSA_ROOM, else room.json beside
// the first "plugins.csv" of the library's search (working directory, IMMERSA, the room's own
// folder under XDG_CONFIG_HOME or ~/.config), else beside its own installation folder; without a
// room.json, the older IMMERSA_DMX_PATCH and dmx-patch.json; one line says which. (/etc/immersa,
// the search's fourth place, is the machine's and is left alone here.)
#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"
#include "support/TempDirectory.h"

#include <immersa/DeviceInterface.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace immersa::test {
namespace {

// The folders a case may fill, each with a "plugins.csv" when the case says so.
struct Places {
    TempDirectory working;
    TempDirectory immersa;
    TempDirectory config;  // XDG_CONFIG_HOME, or HOME with .config inside
    InstallationFolder installation;
};

struct Case {
    const char* name;
    std::vector<std::string> lists;  // "working", "immersa", "xdg", "home": holds plugins.csv
    std::vector<std::string> files;  // patch files written (as paths below working)
    const char* roomVariable;        // IMMERSA_ROOM below working, or unset when empty
    const char* dmxVariable;         // IMMERSA_DMX_PATCH below working, or unset when empty
    bool xdgSet;
    std::function<std::string(const Places&)> expected;
};

TEST(PatchLocationTest, ThePatchLiesBesideTheFirstListOfTheSearch) {
    const Case cases[] = {
        {"IMMERSA_ROOM wins",
         {"working", "immersa"},
         {"room.json"},
         "named.json",
         "older.json",
         true,
         [](const Places& p) { return p.working.path() + "/named.json"; }},
        {"the working directory first",
         {"working", "immersa", "xdg"},
         {},
         "",
         "",
         true,
         [](const Places& p) { return p.working.path() + "/room.json"; }},
        {"then IMMERSA",
         {"immersa", "xdg"},
         {},
         "",
         "",
         true,
         [](const Places& p) { return p.immersa.path() + "/room.json"; }},
        {"then XDG_CONFIG_HOME/immersa",
         {"xdg"},
         {},
         "",
         "",
         true,
         [](const Places& p) { return p.config.path() + "/immersa/room.json"; }},
        {"~/.config/immersa without XDG_CONFIG_HOME",
         {"home"},
         {},
         "",
         "",
         false,
         [](const Places& p) { return p.config.path() + "/.config/immersa/room.json"; }},
        {"no list anywhere: beside the plug-in's installation",
         {},
         {},
         "",
         "",
         true,
         [](const Places& p) { return p.installation.path() + "/room.json"; }},
        {"a room.json beside the list wins over IMMERSA_DMX_PATCH",
         {"working"},
         {"room.json", "dmx-patch.json"},
         "",
         "older.json",
         true,
         [](const Places& p) { return p.working.path() + "/room.json"; }},
        {"without a room.json, IMMERSA_DMX_PATCH",
         {"working"},
         {"dmx-patch.json"},
         "",
         "older.json",
         true,
         [](const Places& p) { return p.working.path() + "/older.json"; }},
        {"without a room.json, the dmx-patch.json beside the list",
         {"working"},
         {"dmx-patch.json"},
         "",
         "",
         true,
         [](const Places& p) { return p.working.path() + "/dmx-patch.json"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places places;
        places.installation.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
        const auto has = [&](const char* place) {
            return std::find(c.lists.begin(), c.lists.end(), place) != c.lists.end();
        };
        if (has("working")) {
            places.working.write("plugins.csv", "room.so;1;\n");
        }
        if (has("immersa")) {
            places.immersa.write("plugins.csv", "room.so;1;\n");
        }
        const std::string xdgList = places.config.path() + "/immersa";
        const std::string homeList = places.config.path() + "/.config/immersa";
        if (has("xdg") || has("home")) {
            std::filesystem::create_directories(has("xdg") ? xdgList : homeList);
            places.config.write(has("xdg") ? "immersa/plugins.csv" : ".config/immersa/plugins.csv",
                                "room.so;1;\n");
        }
        for (const std::string& file : c.files) {
            places.working.write(file, R"({"outputs": [], "profiles": [], "fixtures": []})");
        }
        ScopedWorkingDirectory inWorking{places.working.path()};
        ScopedEnvironment immersa{"IMMERSA", places.immersa.path()};
        const auto variable = [&](const char* name, const char* file) {
            return *file != '\0' ? ScopedEnvironment{name, places.working.path() + "/" + file}
                                 : ScopedEnvironment::unset(name);
        };
        ScopedEnvironment roomVariable = variable("IMMERSA_ROOM", c.roomVariable);
        ScopedEnvironment dmxVariable = variable("IMMERSA_DMX_PATCH", c.dmxVariable);
        ScopedEnvironment xdg = c.xdgSet
                                    ? ScopedEnvironment{"XDG_CONFIG_HOME", places.config.path()}
                                    : ScopedEnvironment::unset("XDG_CONFIG_HOME");
        ScopedEnvironment home{"HOME", places.config.path()};

        void* module = ::dlopen((places.installation.path() + "/plugins/room.so").c_str(),
                                RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        const auto create = reinterpret_cast<DeviceInterface* (*)(bool)>(
            ::dlsym(module, "ctor_b_InitDeviceDriver"));
        ASSERT_NE(create, nullptr);
        const std::string expected = c.expected(places);
        StderrCapture messages;
        std::unique_ptr<DeviceInterface> driver(create(false));
        const std::string printed = messages.text();
        ASSERT_NE(driver, nullptr);
        // Where no patch is, the message names the file the driver looked for.
        EXPECT_EQ(driver->getErrorMessage(),
                  std::filesystem::exists(expected)
                      ? ""
                      : expected +
                            ": cannot open the patch file: No such file or directory; the "
                            "room sends nothing");
        EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
                  "room: the patch is " + expected + "\n");
        driver.reset();
        ::dlclose(module);
    }
}

}  // namespace
}  // namespace immersa::test

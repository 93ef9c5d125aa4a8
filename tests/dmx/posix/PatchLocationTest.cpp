// Where the real plug-in, loaded from disk, finds its patch: IMMERSA_DMX_PATCH, else beside the
// first "plugins.csv" of the library's search (working directory, IMMERSA, the room's own folder
// under XDG_CONFIG_HOME or ~/.config), else beside its own installation folder; one line says
// which. (/etc/immersa, the search's fourth place, is the machine's and is left alone here.)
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
    bool patchVariable;
    bool xdgSet;
    std::function<std::string(const Places&)> expected;
};

TEST(PatchLocationTest, ThePatchLiesBesideTheFirstListOfTheSearch) {
    const Case cases[] = {
        {"the variable wins",
         {"working", "immersa"},
         true,
         true,
         [](const Places& p) { return p.working.path() + "/named.json"; }},
        {"the working directory first",
         {"working", "immersa", "xdg"},
         false,
         true,
         [](const Places& p) { return p.working.path() + "/dmx-patch.json"; }},
        {"then IMMERSA",
         {"immersa", "xdg"},
         false,
         true,
         [](const Places& p) { return p.immersa.path() + "/dmx-patch.json"; }},
        {"then XDG_CONFIG_HOME/immersa",
         {"xdg"},
         false,
         true,
         [](const Places& p) { return p.config.path() + "/immersa/dmx-patch.json"; }},
        {"~/.config/immersa without XDG_CONFIG_HOME",
         {"home"},
         false,
         false,
         [](const Places& p) { return p.config.path() + "/.config/immersa/dmx-patch.json"; }},
        {"no list anywhere: beside the plug-in's installation",
         {},
         false,
         true,
         [](const Places& p) { return p.installation.path() + "/dmx-patch.json"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places places;
        places.installation.addPlugin(IMMERSA_DMX_PLUGIN_PATH);
        const auto has = [&](const char* place) {
            return std::find(c.lists.begin(), c.lists.end(), place) != c.lists.end();
        };
        if (has("working")) {
            places.working.write("plugins.csv", "dmx.so;1;\n");
        }
        if (has("immersa")) {
            places.immersa.write("plugins.csv", "dmx.so;1;\n");
        }
        const std::string xdgList = places.config.path() + "/immersa";
        const std::string homeList = places.config.path() + "/.config/immersa";
        if (has("xdg") || has("home")) {
            std::filesystem::create_directories(has("xdg") ? xdgList : homeList);
            places.config.write(has("xdg") ? "immersa/plugins.csv" : ".config/immersa/plugins.csv",
                                "dmx.so;1;\n");
        }
        ScopedWorkingDirectory inWorking{places.working.path()};
        ScopedEnvironment immersa{"IMMERSA", places.immersa.path()};
        std::optional<ScopedEnvironment> patch;
        patch.emplace(c.patchVariable ? ScopedEnvironment{"IMMERSA_DMX_PATCH",
                                                          places.working.path() + "/named.json"}
                                      : ScopedEnvironment::unset("IMMERSA_DMX_PATCH"));
        ScopedEnvironment xdg = c.xdgSet
                                    ? ScopedEnvironment{"XDG_CONFIG_HOME", places.config.path()}
                                    : ScopedEnvironment::unset("XDG_CONFIG_HOME");
        ScopedEnvironment home{"HOME", places.config.path()};

        void* module = ::dlopen((places.installation.path() + "/plugins/dmx.so").c_str(),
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
        // No patch is there: the message names the file the driver looked for.
        EXPECT_EQ(driver->getErrorMessage(),
                  expected +
                      ": cannot open the patch file: No such file or directory; the DMX "
                      "driver sends nothing");
        EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
                  "dmx: the patch is " + expected + "\n");
        driver.reset();
        ::dlclose(module);
    }
}

}  // namespace
}  // namespace immersa::test

// The Linux folders of the plug-in search: the user's room folder from the XDG rules, the
// machine's, the installation folder beside the module's own file, and what counts as a file.
#include "platform/Folders.h"

#include "support/InstallationFolder.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using immersa::test::ScopedEnvironment;

// Sets name to value for the object's life, or unsets it when there is no value.
ScopedEnvironment setOrUnset(const char* name, const std::optional<std::string>& value) {
    return value ? ScopedEnvironment(name, *value) : ScopedEnvironment::unset(name);
}

TEST(RoomFolders, TheUsersFollowsTheXdgRulesAndTheMachinesIsEtc) {
    struct Case {
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
        std::optional<std::string> folder;  // none: no user folder
    };
    const Case cases[] = {
        {"/srv/config", "/home/ada", "/srv/config/immersa"},
        {std::nullopt, "/home/ada", "/home/ada/.config/immersa"},
        {"", "/home/ada", "/home/ada/.config/immersa"},                 // empty: as if unset
        {"relative/config", "/home/ada", "/home/ada/.config/immersa"},  // relative: ignored
        {"/srv/config", std::nullopt, "/srv/config/immersa"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment xdg = setOrUnset("XDG_CONFIG_HOME", c.xdgConfigHome);
        const ScopedEnvironment home = setOrUnset("HOME", c.home);
        std::string folder = "unchanged";
        EXPECT_EQ(immersa::platform::userRoomFolder(folder), c.folder.has_value())
            << c.xdgConfigHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
        EXPECT_EQ(folder, c.folder.value_or("unchanged"));
    }
    std::string machine;
    EXPECT_TRUE(immersa::platform::systemRoomFolder(machine));
    EXPECT_EQ(machine, "/etc/immersa");
}

TEST(InstallationFolder, ARelativeOneLiesBesideTheModulesOwnFile) {
    // This test program links the library's objects: it is the module, found by its real path.
    std::string folder;
    ASSERT_TRUE(immersa::platform::installationFolder(folder));
    EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string() + "/" +
                          IMMERSA_INSTALLATION_FOLDER);
}

TEST(IsFile, OnlyARegularFileOrALinkToOneIs) {
    const immersa::test::TempDirectory dir;
    const std::string file = dir.write("plugins.csv", "a.so;1;");
    fs::create_directory(dir.path() + "/folder");
    fs::create_symlink(file, dir.path() + "/link");
    fs::create_symlink(dir.path() + "/missing", dir.path() + "/dangling");
    EXPECT_TRUE(immersa::platform::isFile(file));
    EXPECT_TRUE(immersa::platform::isFile(dir.path() + "/link"));
    EXPECT_FALSE(immersa::platform::isFile(dir.path() + "/folder"));
    EXPECT_FALSE(immersa::platform::isFile(dir.path() + "/dangling"));
    EXPECT_FALSE(immersa::platform::isFile(dir.path() + "/missing"));
    EXPECT_FALSE(immersa::platform::isFile(""));
}

}  // namespace

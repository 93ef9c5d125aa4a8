// The Windows backends' own rules: paths with doubled backslashes, the plug-in list opened with
// the read-only attribute set, and the library's reason text for a file that cannot be loaded.
#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using immersa::platform::joinPath;

TEST(WindowsPaths, LoneBackslashesAreDoubledAndTwoSeparateTheParts) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\Player", "plugins.csv", "C:\\\\Player\\\\plugins.csv"},
        {"C:\\Program Files\\Player", "plugins", "C:\\\\Program Files\\\\Player\\\\plugins"},
        // a joined folder joins again without doubling twice
        {"C:\\\\Player\\\\plugins", "glowpane.dll", "C:\\\\Player\\\\plugins\\\\glowpane.dll"},
        {"C:\\Player\\", "plugins.csv", "C:\\\\Player\\\\\\\\plugins.csv"},
        {"Z:/tmp/folder", "plugins.csv", "Z:/tmp/folder\\\\plugins.csv"},  // slashes as written
        {"", "plugins.csv", "\\\\plugins.csv"},
        {"C:\\Player", "sub\\name.dll", "C:\\\\Player\\\\sub\\name.dll"},  // the name as written
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

TEST(WindowsFiles, AListWithTheReadOnlyAttributeIsReadAndAMissingOneIsNot) {
    immersa::test::TempDirectory folder;
    const std::string path = folder.write("plugins.csv", "glowpane.dll;1;\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string bytes = "(unchanged)";
    EXPECT_TRUE(immersa::platform::readFileOpenedForUpdate(path, bytes));
    EXPECT_EQ(bytes, "glowpane.dll;1;\r\n");  // binary: the CR LF as written
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    bytes = "(unchanged)";
    EXPECT_FALSE(
        immersa::platform::readFileOpenedForUpdate(folder.path() + "\\missing.csv", bytes));
    EXPECT_EQ(bytes, "(unchanged)");
}

TEST(WindowsDynamicLibraries, AFileThatIsNoLibraryGivesTheSystemsReason) {
    immersa::test::TempDirectory folder;
    std::string reason;
    EXPECT_EQ(immersa::platform::DynamicLibrary::load(folder.path() + "\\ghost.dll", reason),
              nullptr);
    EXPECT_FALSE(reason.empty());
    const std::string missingReason = reason;

    reason.clear();
    const std::string fake = folder.write("fake.dll", "this is a text file, not a library");
    EXPECT_EQ(immersa::platform::DynamicLibrary::load(fake, reason), nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason, missingReason);  // two different reasons, each the system's own
}

}  // namespace

// The plug-in loader with real plug-ins from temporary installation folders: where the list is
// looked for, what each kind of broken entry does, and the exact lines and message boxes.
#include "devices/DeviceContext.h"
#include "devices/PluginLoader.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

#include "support/InstallationFolder.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace immersa {
namespace {

using test::InstallationFolder;
using test::ProbeJournal;
using test::ScopedEnvironment;
using test::ScopedWorkingDirectory;

// What one creation of the registry printed and what it found.
struct Loading {
    std::string out;
    std::string err;
    std::int32_t errorCode = -1;
    std::size_t drivers = 0;
};

// Creates the registry (which loads the plug-ins) and releases it again.
Loading loadOnce(bool driverFlag = false) {
    Loading loading;
    test::StdoutCapture out;
    test::StderrCapture err;
    DeviceContext* context = DeviceContext::acquire(driverFlag);
    if (context != nullptr) {
        loading.errorCode = context->getErrorCode();
        loading.drivers = context->driverCount();
    }
    DeviceContext::release();
    loading.out = out.text();
    loading.err = err.text();
    return loading;
}

class PluginLoader : public testing::Test {
  protected:
    InstallationFolder folder;
    ProbeJournal journal;
    ScopedEnvironment noInstallation = ScopedEnvironment::unset("IMMERSA");
    // a working directory without "plugins.csv"
    test::TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};
    // the user's room folder, empty until a test fills it (XDG_CONFIG_HOME on Linux, APPDATA on
    // Windows), so that the machine's own settings never reach a test
    test::TempDirectory config;
    ScopedEnvironment xdgConfig{"XDG_CONFIG_HOME", config.path()};
    ScopedEnvironment appData{"APPDATA", config.path()};

    // A room folder in the user's config folder with list and the test drivers named in drivers.
    std::string writeUserRoomFolder(const std::string& list,
                                    const std::vector<std::string>& drivers) {
        const std::string room = immersa::platform::joinPath(config.path(), "immersa");
        std::filesystem::create_directories(immersa::platform::joinPath(room, "plugins"));
        for (const std::string& driver : drivers) {
            std::filesystem::copy_file(std::string(IMMERSA_TEST_DRIVER_DIR) + "/" + driver,
                                       room + "/plugins/" + driver);
        }
        config.write("immersa/plugins.csv", list);
        return room;
    }
};

TEST_F(PluginLoader, EnabledDriverInTheWorkingDirectoryIsCreatedWithTheFlagAndAskedForItsTypes) {
    folder.addDriver("alpha.so");
    folder.writePluginList("alpha.so;1;");
    ScopedWorkingDirectory inFolder(folder.path());
    const Loading loading = loadOnce(true);
    EXPECT_EQ(loading.out, "Loaded device driver successfuly!\n");
    EXPECT_EQ(loading.err, "");
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    EXPECT_EQ(loading.drivers, 1u);
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"alpha#1 created driverFlag=1", "alpha#1 getDeviceTypes",
                                        "alpha#1 destroyed", "alpha unloaded"}));
}

TEST_F(PluginLoader, WorkingDirectoryComesBeforeTheInstallationVariable) {
    InstallationFolder other;
    other.addDriver("beta.so");
    other.writePluginList("beta.so;1;");
    folder.addDriver("alpha.so");
    folder.writePluginList("alpha.so;1;");
    ScopedEnvironment installation("IMMERSA", other.path());
    {
        ScopedWorkingDirectory inFolder(folder.path());
        EXPECT_EQ(loadOnce().drivers, 1u);
    }
    EXPECT_EQ(journal.linesWith("created").size(), 1u);
    EXPECT_EQ(journal.linesWith("alpha#1 created").size(), 1u);

    journal.clear();
    EXPECT_EQ(loadOnce().drivers, 1u);  // from elsewhere: the variable's folder
    EXPECT_EQ(journal.linesWith("beta#1 created").size(), 1u);
}

TEST_F(PluginLoader, NoListInAnyFolderOfTheSearchIsSaidInOneLineWithCodeOne) {
    const PluginSearch search = PluginSearch::ofThisProcess();
    const Loading loading = loadOnce();
    std::string folders = elsewhere.path() + ", " + search.userFolder;
    for (const std::string* folder : {&search.systemFolder, &search.installationFolder}) {
        folders += folder->empty() ? "" : ", " + *folder;
    }
    EXPECT_EQ(loading.out, "No device driver is loaded: no plugins.csv in " + folders + "\n");
    EXPECT_EQ(loading.err, "");
    EXPECT_EQ(loading.errorCode, kPluginListNotOpened);
    EXPECT_EQ(loading.drivers, 0u);
}

TEST_F(PluginLoader,
       AListInTheUsersRoomFolderIsReadWhenNeitherTheWorkingDirectoryNorImmersaHoldOne) {
    writeUserRoomFolder("alpha.so;1;", {"alpha.so"});
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.out, "Loaded device driver successfuly!\n");
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    EXPECT_EQ(loading.drivers, 1u);
    EXPECT_EQ(journal.linesWith("alpha#1 created").size(), 1u);

    // The working directory and "IMMERSA" come first.
    journal.clear();
    folder.addDriver("beta.so");
    folder.writePluginList("beta.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    EXPECT_EQ(loadOnce().drivers, 1u);
    EXPECT_EQ(journal.linesWith("beta#1 created").size(), 1u);
    EXPECT_EQ(journal.linesWith("alpha").size(), 0u);
}

TEST_F(PluginLoader, AListThatLoadsNoDriverIsSaidInOneLine) {
    const std::string listPath = immersa::platform::joinPath(folder.path(), "plugins.csv");
    const std::pair<const char*, std::string> cases[] = {
        {"", listPath + " enables no plug-in"},
        {"alpha.so;0;", listPath + " enables no plug-in"},
        {"ghost.so;1;", listPath + " enables 1 plug-in and none of them loaded"},
        {"ghost.so;1;phantom.so;1;", listPath + " enables 2 plug-ins and none of them loaded"},
    };
    ScopedEnvironment installation("IMMERSA", folder.path());
    for (const auto& [list, line] : cases) {
        folder.writePluginList(list);
        const Loading loading = loadOnce();
        const std::size_t last = loading.out.rfind('\n', loading.out.size() - 2);
        EXPECT_EQ(loading.out.substr(last == std::string::npos ? 0 : last + 1),
                  "No device driver is loaded: " + line + "\n")
            << list;
        EXPECT_EQ(loading.errorCode, kNoDeviceError) << list;
    }
}

// A search over temporary folders, each with or without its own "plugins.csv".
class PluginSearchOrder : public testing::Test {
  protected:
    test::TempDirectory working, named, user, system, installation;

    PluginSearch search() const {
        return {working.path(), named.path(), user.path(), system.path(), installation.path()};
    }
    static std::string plugins(const test::TempDirectory& folder) {
        return immersa::platform::joinPath(folder.path(), "plugins");
    }
};

TEST_F(PluginSearchOrder, TheFirstFolderWithAListGivesItAndARoomListAlsoTakesInstalledPlugins) {
    struct Case {
        const test::TempDirectory* holder;
        PluginListSource source;
        bool withInstalledPlugins;
    };
    const Case cases[] = {
        {&installation, PluginListSource::InstallationFolder, false},
        {&system, PluginListSource::SystemFolder, true},
        {&user, PluginListSource::UserFolder, true},
        {&named, PluginListSource::NamedFolder, false},
        {&working, PluginListSource::WorkingDirectory, false},
    };
    // Each case adds a list to a folder earlier in the search than the case before; "IMMERSA"
    // names its folder only once that holds a list.
    std::size_t position = 5;
    for (const Case& c : cases) {
        c.holder->write("plugins.csv", "x.so;1;");
        PluginSearch folders = search();
        if (c.source != PluginListSource::NamedFolder && c.holder != &working) {
            folders.namedFolder.clear();
        }
        std::string bytes;
        const PluginListLocation found = findPluginList(folders, bytes);
        EXPECT_EQ(found.source, c.source) << position;
        EXPECT_TRUE(found.opened) << position;
        EXPECT_EQ(bytes, "x.so;1;");
        EXPECT_EQ(found.listPath, immersa::platform::joinPath(c.holder->path(), "plugins.csv"));
        EXPECT_EQ(found.searched.size(), position - (folders.namedFolder.empty() ? 1 : 0));
        std::vector<std::string> pluginFolders{plugins(*c.holder)};
        if (c.withInstalledPlugins) {
            pluginFolders.push_back(plugins(installation));
        }
        EXPECT_EQ(found.pluginFolders, pluginFolders) << position;
        --position;
    }
}

TEST_F(PluginSearchOrder, ANamedFolderWithoutAListEndsTheSearchAFolderNamedLikeTheListDoesNot) {
    installation.write("plugins.csv", "x.so;1;");
    std::string bytes;
    PluginListLocation found = findPluginList(search(), bytes);  // IMMERSA names a folder: no list
    EXPECT_EQ(found.source, PluginListSource::NamedFolder);
    EXPECT_FALSE(found.opened);
    EXPECT_EQ(found.listPath, immersa::platform::joinPath(named.path(), "plugins.csv"));
    EXPECT_EQ(describePluginList(found),
              found.listPath + " (the folder named by IMMERSA) could not be opened");

    // A "plugins.csv" that is a folder: there, but no list to read.
    std::filesystem::create_directory(immersa::platform::joinPath(user.path(), "plugins.csv"));
    PluginSearch unnamed = search();
    unnamed.namedFolder.clear();
    found = findPluginList(unnamed, bytes);
    // A folder named plugins.csv is no file: the search goes on to the installation's list.
    EXPECT_EQ(found.source, PluginListSource::InstallationFolder);
    EXPECT_EQ(
        describePluginList(found),
        found.listPath + " (the installation folder), plug-ins from " + plugins(installation));

    unnamed.installationFolder.clear();
    unnamed.systemFolder.clear();
    found = findPluginList(unnamed, bytes);
    EXPECT_EQ(found.source, PluginListSource::None);
    EXPECT_EQ(describePluginList(found),
              "no plugins.csv in " + working.path() + ", " + user.path());
}

TEST_F(PluginSearchOrder, ARoomsPluginIsTakenFromItsOwnFolderElseFromTheInstallation) {
    const std::vector<std::string> folders{plugins(user), plugins(installation)};
    std::filesystem::create_directories(plugins(user));
    std::filesystem::create_directories(plugins(installation));
    user.write("plugins/own.so", "x");
    installation.write("plugins/own.so", "x");
    EXPECT_EQ(pluginPath(folders, "own.so"), immersa::platform::joinPath(folders[0], "own.so"));
    EXPECT_EQ(pluginPath(folders, "installed.so"),
              immersa::platform::joinPath(folders[1], "installed.so"));
    EXPECT_EQ(pluginPath({plugins(working)}, "any.so"),
              immersa::platform::joinPath(plugins(working), "any.so"));
}

TEST_F(PluginLoader, ListMissingInTheInstallationFolderIsReportedWithCodeOne) {
    ScopedEnvironment installation("IMMERSA", folder.path());  // no plugins.csv written
    const Loading loading = loadOnce();
    const std::string listPath = immersa::platform::joinPath(folder.path(), "plugins.csv");
    EXPECT_EQ(loading.out, "Error opening:" + listPath + "\n");
    EXPECT_EQ(loading.err, "Immersa Library - Error: " + listPath + "\n");
    EXPECT_EQ(loading.errorCode, kPluginListNotOpened);
    EXPECT_EQ(loading.drivers, 0u);
}

TEST_F(PluginLoader, UnloadableFilesAreReportedAndTheOthersStillLoad) {
    folder.addDriver("alpha.so");
    folder.addFile("fake.so", "this is a text file, not a library");
    folder.writePluginList("ghost.so;1;\nfake.so;1;\nalpha.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.out,
              "No such device driver could be found: ghost.so\n"
              "No such device driver could be found: fake.so\n"
              "Loaded device driver successfuly!\n");
    // the system's reason, one line each, names the path
    const std::string plugins = immersa::platform::joinPath(folder.path(), "plugins");
    EXPECT_NE(
        loading.err.find("cannot load " + immersa::platform::joinPath(plugins, "ghost.so") + ": "),
        std::string::npos)
        << loading.err;
    EXPECT_NE(
        loading.err.find("cannot load " + immersa::platform::joinPath(plugins, "fake.so") + ": "),
        std::string::npos)
        << loading.err;
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    EXPECT_EQ(loading.drivers, 1u);
}

TEST_F(PluginLoader, LibraryWithoutEntryFunctionIsUnloadedAndSetsCodeTwo) {
    folder.addDriver("noentry.so");
    folder.addDriver("alpha.so");
    folder.writePluginList("noentry.so;1;alpha.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.err, "Immersa Library - Error: Error at loading driver: noentry.so\n");
    EXPECT_EQ(loading.out,
              "Error at loading driver: noentry.so\n"
              "Loaded device driver successfuly!\n");
    EXPECT_EQ(loading.errorCode, kDriverEntryMissing);  // a later success does not reset it
    EXPECT_EQ(loading.drivers, 1u);
}

TEST_F(PluginLoader, EntryThatCreatesNothingRegistersNothingAndIsUnloadedAtOnce) {
    folder.addDriver("nothing.so");
    folder.addDriver("alpha.so");
    folder.writePluginList("nothing.so;1;alpha.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.out, "Loaded device driver successfuly!\n");
    EXPECT_EQ(loading.drivers, 1u);
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"nothing entry returned nothing", "nothing unloaded",
                                        "alpha#1 created driverFlag=0", "alpha#1 getDeviceTypes",
                                        "alpha#1 destroyed", "alpha unloaded"}));
}

TEST_F(PluginLoader, DisabledEntriesAreSkippedAndATwiceListedLibraryGivesTwoDrivers) {
    folder.addDriver("alpha.so");
    folder.addDriver("beta.so");
    folder.writePluginList("beta.so;0;\nalpha.so;1;\nalpha.so;1;\n");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.drivers, 2u);
    EXPECT_EQ(journal.linesWith("beta").size(), 0u);
    EXPECT_EQ(journal.linesWith("created").size(), 2u);
    // both drivers are destroyed before the library, loaded twice, finally goes
    const std::vector<std::string> lines = journal.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "alpha unloaded");
    EXPECT_EQ(journal.linesWith("destroyed").size(), 2u);
    EXPECT_EQ(journal.linesWith("unloaded").size(), 1u);
}

TEST_F(PluginLoader, AListWrittenOnWindowsLoadsEveryEntry) {
    folder.addDriver("alpha.so");
    folder.addDriver("beta.so");
    folder.writePluginList("alpha.so;1;\r\nbeta.so;1;\r\n");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.out,
              "Loaded device driver successfuly!\nLoaded device driver successfuly!\n");
    EXPECT_EQ(loading.drivers, 2u);
}

// The list may be writable by any user of the host; a name in it must not load a library from
// anywhere but the plug-ins folder. The outside library's constructor would leave a trace the
// moment the system loaded it.
TEST_F(PluginLoader, NamesThatReachOutsideThePluginsFolderAreRefusedAndTheOthersLoad) {
    test::TempDirectory outside;
    const std::string outsideLibrary = outside.path() + "/outside.so";
    std::filesystem::copy_file(std::string(IMMERSA_TEST_DRIVER_DIR) + "/outside.so",
                               outsideLibrary);
    std::filesystem::create_directory(folder.path() + "/plugins/sub");
    std::filesystem::copy_file(std::string(IMMERSA_TEST_DRIVER_DIR) + "/outside.so",
                               folder.path() + "/plugins/sub/outside.so");
    folder.addDriver("alpha.so");
    const std::string relative =
        "../../" + std::filesystem::path(outside.path()).filename().string() + "/outside.so";
    const std::vector<std::string> refused = {
        relative, outsideLibrary, "sub/outside.so", "..\\outside.so", ".", ".."};
    std::string list;
    for (const std::string& name : refused) {
        list += name + ";1;\n";
    }
    folder.writePluginList(list + "alpha.so;1;\n");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    std::string expected;
    for (const std::string& name : refused) {
        expected += "Error opening:" + name + "\n";
    }
    EXPECT_EQ(loading.out, expected + "Loaded device driver successfuly!\n");
    EXPECT_NE(loading.err.find("refused \"" + relative + "\" from plugins.csv"), std::string::npos)
        << loading.err;
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    EXPECT_EQ(loading.drivers, 1u);
    EXPECT_TRUE(journal.linesWith("outside library loaded").empty());
    EXPECT_EQ(journal.linesWith("alpha#1 created").size(), 1u);
}

// The library hands every driver a list of its own to append to; whatever the driver does with
// the pointer, that list is the library's to free and a list of the driver's is not. (Freeing the
// replacer's list, a member of the driver, is an invalid free; losing the library's list is a leak
// that the AddressSanitizer build reports.)
TEST_F(PluginLoader, ADeviceTypeListThatTheDriverReplacesOrNullsIsStillTheLibrarysToFree) {
    folder.addDriver("replacer.so");
    folder.addDriver("nuller.so");
    folder.writePluginList("replacer.so;1;nuller.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    {
        test::StdoutCapture quiet;
        DeviceContext* context = DeviceContext::acquire(false);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->driverCount(), 2u);
        // the replacer declared its own list (100, 300); the 200 both put into the library's list
        // before they let go of it counts for neither
        context->activateByDeviceType(300, true);
        context->activateByDeviceType(200, true);
        const std::string somewhere = "somewhere";
        const RegionColorMessage colour{&somewhere, 1, 2, 3};
        context->sendColorFrame(&colour, 1);
        DeviceContext::release();
        quiet.text();
    }
    EXPECT_EQ(journal.linesWith("activateDevice"),
              (std::vector<std::string>{"replacer activateDevice 300"}));
    EXPECT_EQ(journal.linesWith("setColor"),
              (std::vector<std::string>{"replacer setColor somewhere"}));
    EXPECT_EQ(journal.linesWith("destroyed").size(), 2u);
}

TEST_F(PluginLoader, ADriverThatThrowsWhileLoadingIsLeftOutAndTheOthersLoad) {
    folder.addDriver("throwingentry.so");
    folder.addDriver("throwingtypes.so");
    folder.addDriver("alpha.so");
    folder.writePluginList("throwingentry.so;1;throwingtypes.so;1;alpha.so;1;");
    ScopedEnvironment installation("IMMERSA", folder.path());
    const Loading loading = loadOnce();
    EXPECT_EQ(loading.out, "Loaded device driver successfuly!\n");
    EXPECT_EQ(loading.err,
              "ImmersaLib: driver throwingentry.so: ctor_b_InitDeviceDriver failed: an exception "
              "that is no std::exception; carrying on\n"
              "ImmersaLib: driver throwingtypes.so: getDeviceTypes failed: no types today; "
              "carrying on\n");
    EXPECT_EQ(loading.drivers, 1u);
    EXPECT_EQ(loading.errorCode, kNoDeviceError);
    // the driver whose types failed is destroyed right away, before its library goes
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{
                                   "thrower entry", "thrower getDeviceTypes", "thrower destroyed",
                                   "alpha#1 created driverFlag=0", "alpha#1 getDeviceTypes",
                                   "alpha#1 destroyed", "alpha unloaded"}));
}

}  // namespace
}  // namespace immersa

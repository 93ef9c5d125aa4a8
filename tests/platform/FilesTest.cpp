// The whole-file read behind "plugins.csv", as users other than the file's owner meet it: through
// a separate process, as nobody when the tests run as root.
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using immersa::test::ProcessResult;
using immersa::test::runProcess;

const std::string kList = "glowpane.so;1;\n" + std::string(5000, '#') + "\nend\n";

// The probe's command line; root reads as nobody, so that the file's mode applies to it. The
// probe runs from folder, which nobody can reach wherever the build tree lies.
std::vector<std::string> readAsAnotherUser(const immersa::test::TempDirectory& folder,
                                           const std::string& path) {
    const std::string probe = folder.path() + "/read_whole_file";
    std::error_code error;
    fs::copy_file(IMMERSA_READ_WHOLE_FILE_PATH, probe, fs::copy_options::skip_existing, error);
    std::vector<std::string> argv;
    if (geteuid() == 0) {
        argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    argv.insert(argv.end(), {probe, path});
    return argv;
}

TEST(ReadFileOpenedForUpdate, ReadsWhatTheUserMayReadWhetherOrNotItMayWriteIt) {
    struct Case {
        const char* name;
        fs::perms mode;
        bool read;
    };
    const Case cases[] = {
        {"writable",
         fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
         true},
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
        {"unreadable", fs::perms::none, false},
    };
    immersa::test::TempDirectory folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    for (const Case& c : cases) {
        const std::string path = folder.write(std::string(c.name) + ".csv", kList);
        fs::permissions(path, c.mode);
        const ProcessResult run = runProcess(readAsAnotherUser(folder, path));
        EXPECT_EQ(run.exitStatus, c.read ? 0 : 1) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.read ? kList : "(unchanged)") << c.name;
    }
    const ProcessResult missing =
        runProcess(readAsAnotherUser(folder, folder.path() + "/missing.csv"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.out, "(unchanged)");
}

TEST(ReadFileOpenedForUpdate, RefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
    immersa::test::TempDirectory folder;
    const std::string fifo = folder.path() + "/fifo.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // A FIFO nobody writes to would block the first read for ever; a folder fails that read.
    for (const std::string& path : {fifo, folder.path(), std::string("/dev/zero")}) {
        const ProcessResult run = runProcess({IMMERSA_READ_WHOLE_FILE_PATH, path});
        EXPECT_EQ(run.exitStatus, 1) << path << ": " << run.err;
        EXPECT_EQ(run.out, "(unchanged)") << path;
    }
}

TEST(ReadFileOpenedForUpdate, ReadsAFileOnAReadOnlyFileSystem) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a read-only file system needs root";
    }
    immersa::test::TempDirectory folder;
    const std::string mountPoint = folder.path();
    // A private mount namespace: the read-only tmpfs is gone with the shell.
    const std::string script =
        "mount -t tmpfs tmpfs '" + mountPoint + "' && printf 'glowpane.so;1;\\n' > '" + mountPoint +
        "/plugins.csv' && chmod 666 '" + mountPoint + "/plugins.csv' && mount -o remount,ro '" +
        mountPoint + "' && exec '" + IMMERSA_READ_WHOLE_FILE_PATH + "' '" + mountPoint +
        "/plugins.csv'";
    const ProcessResult probe = runProcess({"unshare", "--mount", "true"});
    if (probe.exitStatus != 0) {
        GTEST_SKIP() << "no mount namespace can be made here: " << probe.err;
    }
    const ProcessResult run = runProcess({"unshare", "--mount", "sh", "-c", script});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "glowpane.so;1;\n");
}

}  // namespace

// A FIFO named as the patch: refused at once, never waited on (a reader that opened it the usual
// way would wait for a writer forever and hang the host's load).
#include "PatchReader.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace room {
namespace {

TEST(PatchFifoTest, AFifoAsThePatchIsRefusedWithoutWaiting) {
    immersa::test::TempDirectory dir;
    const std::string fifo = dir.path() + "/dmx-patch.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    auto read = std::async(std::launch::async, [&] {
        Patch patch;
        return readPatchFile(fifo, patch, error);
    });
    // A bound on a wait, not on speed: a reader that blocks on the FIFO never returns by itself.
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the FIFO";
        const int writer = ::open(fifo.c_str(), O_WRONLY);  // lets it go on, to end the test
        ::close(writer);
    }
    EXPECT_FALSE(read.get());
    EXPECT_EQ(error, fifo + ": the patch is not a regular file");
}

}  // namespace
}  // namespace room

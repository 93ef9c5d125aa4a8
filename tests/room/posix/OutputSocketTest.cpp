// The output's socket as the process sees it: one descriptor for every output, closed on exec (a
// player or decoder the host starts must not inherit it), closed again when the driver ends, and
// a start that finds no descriptor free opens nothing.
#include "RoomDriver.h"
#include "room/UdpReceiver.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace room {
namespace {

std::set<int> openDescriptors() {
    std::set<int> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        descriptors.insert(std::stoi(entry.path().filename().string()));
    }
    return descriptors;
}

std::string patchOfOutputs(int count, std::uint16_t port) {
    std::string outputs;
    for (int i = 0; i < count; ++i) {
        outputs += std::string(i == 0 ? "" : ",") + R"({"name": "u)" + std::to_string(i) +
                   R"(", "protocol": "e131", "destination": "127.0.0.1", "port": )" +
                   std::to_string(port) + R"(, "universe": )" + std::to_string(i + 1) + "}";
    }
    return "{\"outputs\": [" + outputs + "], \"profiles\": [], \"fixtures\": []}";
}

// Restores the descriptor limit at the end of the test.
class DescriptorLimit {
  public:
    DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    // Leaves room for `more` descriptors from the lowest free one on.
    bool leaveRoomFor(int more) {
        const int lowestFree = ::fcntl(0, F_DUPFD, 0);
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree + more);
        return lowestFree >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

  private:
    rlimit saved_{};
};

TEST(OutputSocketTest, AllOutputsShareOneSocketThatIsClosedOnExecAndAtTheEnd) {
    immersa::test::TempDirectory dir;
    immersa::test::UdpReceiver receiver;
    const std::string path = dir.write("dmx-patch.json", patchOfOutputs(256, receiver.port()));
    const std::set<int> before = openDescriptors();
    {
        RoomDriver driver(path);
        driver.activateAllDevices(true);
        ASSERT_TRUE(driver.sending()) << driver.getErrorMessage();
        EXPECT_FALSE(receiver.receive().empty());
        std::set<int> added;
        for (int descriptor : openDescriptors()) {
            if (before.count(descriptor) == 0) {
                added.insert(descriptor);
            }
        }
        ASSERT_EQ(added.size(), 1u) << "one socket for 256 outputs";
        const int flags = ::fcntl(*added.begin(), F_GETFD);
        EXPECT_NE(flags & FD_CLOEXEC, 0) << "a program the host starts would inherit the socket";
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(OutputSocketTest, WithNoDescriptorFreeAStartOpensNothingAndALaterStartSends) {
    immersa::test::TempDirectory dir;
    immersa::test::UdpReceiver receiver;
    RoomDriver driver(dir.write("dmx-patch.json", patchOfOutputs(5, receiver.port())));
    // UBSan checks a virtual call's object through a pipe the first time it sees its type: the
    // driver, its outputs and the error stream are seen here, while descriptors are free.
    EXPECT_FALSE(driver.hasError());
    {
        immersa::test::UdpReceiver elsewhere;
        RoomDriver seen(dir.write("seen.json", patchOfOutputs(1, elsewhere.port())));
        seen.activateAllDevices(true);
        seen.activateAllDevices(false);
    }
    std::cerr << std::flush;
    const std::set<int> before = openDescriptors();
    {
        DescriptorLimit limit;
        ASSERT_TRUE(limit.leaveRoomFor(0));
        driver.activateAllDevices(true);
    }
    EXPECT_FALSE(driver.sending());
    EXPECT_EQ(driver.getErrorMessage(), "cannot make a UDP socket: Too many open files");
    EXPECT_EQ(openDescriptors(), before);
    driver.clearError();
    {
        DescriptorLimit limit;
        // One descriptor serves all five outputs (and two stay free for a sanitizer's pipe).
        ASSERT_TRUE(limit.leaveRoomFor(3));
        driver.activateAllDevices(true);
    }
    EXPECT_TRUE(driver.sending()) << driver.getErrorMessage();
    std::set<std::uint16_t> universes;
    for (int i = 0; i < 20 && universes.size() < 5; ++i) {
        const std::vector<std::uint8_t> datagram = receiver.receive();
        ASSERT_GE(datagram.size(), 115u);
        universes.insert(static_cast<std::uint16_t>(datagram[113] << 8 | datagram[114]));
    }
    EXPECT_EQ(universes, (std::set<std::uint16_t>{1, 2, 3, 4, 5}));
    driver.activateAllDevices(false);
}

}  // namespace
}  // namespace room

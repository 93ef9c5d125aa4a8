// Clients that misbehave, on raw sockets: a thousand that open the stream and drop it leave no
// thread or descriptor behind, and clients that stop reading neither hold back the frames that
// others get nor stay open for ever (their messages are dropped, never queued).
#include "../ViewFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace immersa::test {
namespace {

int entriesIn(const char* folder) {
    int count = 0;
    DIR* dir = opendir(folder);
    while (dir != nullptr && readdir(dir) != nullptr) {
        ++count;
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return count;
}

// A connection that asked for the stream; receiveBuffer > 0 makes its kernel buffer small.
int openStream(int port, int receiveBuffer = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    const std::string request = "GET /stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

// Waits up to seconds for condition; its last value.
template <typename Condition>
bool eventually(double seconds, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(ViewClients, AThousandClientsDroppingTheStreamLeaveNoThreadOrDescriptor) {
    ViewRoom room;
    ASSERT_TRUE(room.started());
    const int port = room.view().port();
    // One stream first, so that every thread the server ever makes exists.
    const int warm = openStream(port);
    ASSERT_GE(warm, 0);
    ASSERT_TRUE(eventually(5, [&] { return room.view().openStreams() == 1; }));
    close(warm);
    ASSERT_TRUE(eventually(5, [&] { return room.view().openStreams() == 0; }));
    const int threads = entriesIn("/proc/self/task");
    const int descriptors = entriesIn("/proc/self/fd");

    for (int i = 0; i < 1000; ++i) {
        const int fd = openStream(port);
        ASSERT_GE(fd, 0) << "client " << i;
        if (i % 2 == 0) {
            char bytes[256];
            recv(fd, bytes, sizeof(bytes), 0);  // half read the start of the stream first
        }
        close(fd);
    }
    EXPECT_TRUE(eventually(20, [&] { return room.view().openStreams() == 0; }))
        << room.view().openStreams() << " streams still open";
    EXPECT_TRUE(eventually(10, [&] { return entriesIn("/proc/self/fd") <= descriptors; }))
        << entriesIn("/proc/self/fd") << " descriptors, " << descriptors << " before";
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
    // And the view still serves.
    httplib::Client client("127.0.0.1", port);
    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST(ViewClients, ClientsThatStopReadingHoldNoFramesBackAndAreDropped) {
    // 300 lights: frames of some 40 kB, so that a stalled client's buffers fill within a second.
    room::Patch patch = viewPatch();
    for (int i = 0; i < 300; ++i) {
        patch.fixtures.push_back(
            fixture("light " + std::to_string(i), EffectKind::Light, "left:*:*", 1, 0));
    }
    ViewRoom room(patch);
    ASSERT_TRUE(room.started());
    room.tick(1.0);
    const int port = room.view().port();
    std::vector<int> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(openStream(port, 1024));  // and never read
    }
    ASSERT_TRUE(eventually(5, [&] { return room.view().openStreams() == 4; }));

    // Meanwhile a reading client gets every frame at the view's rate, for three seconds: well
    // past the point where the stalled clients' buffers are full.
    httplib::Client client("127.0.0.1", port);
    int frames = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    client.Get("/stream", [&](const char* data, std::size_t size) {
        for (std::size_t i = 0; i + 5 < size; ++i) {
            frames += std::string(data + i, 6) == "data: " ? 1 : 0;
        }
        return std::chrono::steady_clock::now() < end;
    });
    EXPECT_GE(frames, 60) << "frames in 3 s beside stalled clients";

    // The stalled ones are dropped once their writes time out; what they missed is gone.
    EXPECT_TRUE(eventually(20, [&] { return room.view().openStreams() == 0; }))
        << room.view().openStreams() << " streams still open";
    for (int fd : stalled) {
        close(fd);
    }
}

}  // namespace
}  // namespace immersa::test

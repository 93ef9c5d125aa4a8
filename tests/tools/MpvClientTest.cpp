// The follower's side of mpv's socket against a fake mpv: a real Unix socket served by a thread of
// the test, which answers the handshake and then sends what the case needs (an event in the same
// write as the reply, or a flood of events that never lets the socket run dry).
#include "players/Follower.h"
#include "players/mpv/MpvClient.h"
#include "players/mpv/MpvPlayer.h"

#include "support/InstallationFolder.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <immersa/Immersa.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using immersa::tool::Json;
using immersa::tool::member;
using immersa::tool::MpvClient;
using immersa::tool::MpvMessage;
using immersa::tool::textOf;

bool sendAllBytes(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Listens at path, takes one connection, reads the first request line and hands the connection
// and that request's id to the script, on a thread of its own. Destruction shuts the connection,
// which ends a script blocked in a write, and joins the thread.
class FakeMpv {
  public:
    using Script = std::function<void(int connection, long requestId)>;

    FakeMpv(const std::string& path, Script script) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0) {
            close(listener_);
            throw std::runtime_error("cannot listen on " + path);
        }
        thread_ = std::thread([this, script = std::move(script)] {
            connection_ = accept(listener_, nullptr, nullptr);
            if (connection_ < 0) {
                return;
            }
            std::string line;
            char c = 0;
            while (recv(connection_, &c, 1, 0) == 1 && c != '\n') {
                line += c;
            }
            const Json request = immersa::tool::readPlayerJson(line);
            const Json& id = member(request, "request_id");
            script(connection_, id.is_number_integer() ? id.get<long>() : -1);
        });
    }

    ~FakeMpv() {
        shutdown(listener_, SHUT_RDWR);
        const int connection = connection_;
        if (connection >= 0) {
            shutdown(connection, SHUT_RDWR);
        }
        thread_.join();
        if (connection_ >= 0) {
            close(connection_);
        }
        close(listener_);
    }

  private:
    int listener_ = -1;
    std::atomic<int> connection_{-1};
    std::thread thread_;
};

std::string reply(long requestId) {
    return R"({"request_id":)" + std::to_string(requestId) +
           R"(,"error":"success","data":"/films"})"
           "\n";
}

// Every message until the fake closes the socket.
std::vector<MpvMessage> readUntilClosed(MpvClient& client) {
    std::vector<MpvMessage> messages;
    std::vector<bool> ready;
    while (client.readMessages(messages)) {
        immersa::tool::platform::waitForInput({client.waitHandle()}, 1000, ready);
    }
    return messages;
}

TEST(MpvClient, EventsInTheSameWriteAsTheHandshakeReplyAreKept) {
    immersa::test::TempDirectory folder;
    const std::string path = folder.path() + "/mpv.sock";
    std::atomic<bool> readOn{false};
    FakeMpv mpv(path, [&](int connection, long requestId) {
        sendAllBytes(connection,
                     reply(requestId) +
                         R"({"event":"property-change","id":1,"name":"time-pos","data":2.5})"
                         "\n"
                         R"({"event":"property-change","id":2,"name":"pause","data":true})"
                         "\n");
        while (!readOn) {
            std::this_thread::yield();
        }
        sendAllBytes(connection, "{\"event\":\"shutdown\"}\n");
        shutdown(connection, SHUT_WR);
    });
    std::string problem;
    std::unique_ptr<MpvClient> client = MpvClient::connect(path, 5000, problem);
    ASSERT_NE(client, nullptr) << problem;
    EXPECT_EQ(client->workingDirectory(), "/films");
    readOn = true;

    const std::vector<MpvMessage> messages = readUntilClosed(*client);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(textOf(member(messages[0].body, "name")), "time-pos");
    EXPECT_EQ(member(messages[0].body, "data"), 2.5);
    EXPECT_EQ(textOf(member(messages[1].body, "name")), "pause");
    EXPECT_EQ(messages[2].event, "shutdown");
}

// What comes before the handshake's reply is kept for the follower, but a peer that sends large
// events meanwhile cannot make the client keep them all (64 of 64 KiB here).
TEST(MpvClient, EventsKeptWhileWaitingForAReplyAreBoundedInSize) {
    immersa::test::TempDirectory folder;
    const std::string path = folder.path() + "/mpv.sock";
    constexpr std::size_t kLargeEvents = 64;
    const std::string large =
        R"({"event":"log-message","text":")" + std::string(65536, 'x') + "\"}\n";
    FakeMpv mpv(path, [&](int connection, long requestId) {
        std::string before = R"({"event":"property-change","id":1,"name":"time-pos","data":2.5})"
                             "\n";
        for (std::size_t i = 0; i < kLargeEvents; ++i) {
            before += large;
        }
        sendAllBytes(connection, before + reply(requestId));
        shutdown(connection, SHUT_WR);
    });
    std::string problem;
    std::unique_ptr<MpvClient> client = MpvClient::connect(path, 5000, problem);
    ASSERT_NE(client, nullptr) << problem;

    const std::vector<MpvMessage> messages = readUntilClosed(*client);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(textOf(member(messages[0].body, "name")), "time-pos");
    std::size_t keptText = 0;
    for (const MpvMessage& message : messages) {
        keptText += textOf(member(message.body, "text")).size();
    }
    EXPECT_LE(keptText, std::size_t{1} << 20) << messages.size() << " events kept";
}

// A peer that floods the socket with events as fast as it can write, up to a cap far above what
// the follower needs to read meanwhile (a reader that drains the socket before handling anything
// only comes back once the cap is reached).
TEST(MpvClient, AFloodingPeerCannotHoldTheFollowerNorFillItsMemory) {
    immersa::test::PluginSandbox sandbox;
    sandbox.folder.addDriver("alpha.so");
    sandbox.folder.writePluginList("alpha.so;1;");
    immersa::test::TempDirectory folder;
    const std::string path = folder.path() + "/mpv.sock";
    constexpr std::size_t kFloodCap = 64u << 20;
    std::atomic<bool> connected{false};
    std::atomic<bool> floodOver{false};
    std::atomic<bool> enough{false};
    FakeMpv mpv(path, [&](int connection, long requestId) {
        sendAllBytes(connection, reply(requestId));
        while (!connected) {
            std::this_thread::yield();
        }
        sendAllBytes(connection,
                     R"({"event":"property-change","id":1,"name":"time-pos","data":2.5})"
                     "\n"
                     R"({"event":"property-change","id":2,"name":"pause","data":true})"
                     "\n");
        std::string block;
        while (block.size() < 65536) {
            block += R"({"event":"log-message","prefix":"cplayer","level":"v","text":"flood"})"
                     "\n";
        }
        for (std::size_t sent = 0; sent < kFloodCap && !enough; sent += block.size()) {
            if (!sendAllBytes(connection, block)) {
                break;
            }
        }
        floodOver = true;
        shutdown(connection, SHUT_WR);  // the follower ends, whatever it did meanwhile
    });
    std::string problem;
    std::unique_ptr<MpvClient> client = MpvClient::connect(path, 5000, problem);
    connected = true;
    ASSERT_NE(client, nullptr) << problem;

    Immersa facade(false, false, false, 160, 90);
    const std::string description = folder.write(
        "wind.xml", immersa::test::semDocument("si:timeScale=\"10\"",
                                               R"(<sedl:Effect xsi:type="sev:WindType" si:pts="10")"
                                               R"( activate="true" intensity-value="50"/>)"));
    ASSERT_EQ(facade.loadSEMFromDisk(description.c_str()), 0);
    immersa::tool::FollowSettings settings;
    settings.descriptionGiven = true;
    std::ostringstream out;
    std::ostringstream err;
    immersa::tool::MpvPlayer player(std::move(client));
    immersa::tool::Follower follower(facade, player, settings, out, err);
    std::atomic<bool> stop{false};
    int handOffsInFlood = 0;
    std::vector<double> times;
    follower.observeHandOffs([&](double mediaTime, bool) {
        times.push_back(mediaTime);
        handOffsInFlood += floodOver ? 0 : 1;
        if (handOffsInFlood == 5 || floodOver) {
            enough = true;
            stop = true;
        }
    });
    EXPECT_EQ(follower.run(stop), 130);

    EXPECT_EQ(handOffsInFlood, 5) << "the time was not handed on while the flood lasted";
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 2.5);
    EXPECT_EQ(sandbox.journal.linesWith("alpha#1 playEffectAtTime 2.5").size(), times.size());
    EXPECT_EQ(sandbox.journal.linesWith("alpha#1 activateAllDevices 0").size(), 1u);
}

}  // namespace

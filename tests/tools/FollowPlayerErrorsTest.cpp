// What `immersa follow` does when a player's connection goes wrong mid-way: a reply cut off, a
// hostile reply nested beyond any depth a player uses. Fake players on loopback (a thread of the
// test serving scripted bytes), since no real player misbehaves on cue: one clear message each,
// and the room switched off.
#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"

#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kTool = IMMERSA_TOOL_PATH;

// One read of what the peer sent (a request), up to a few kilobytes.
std::string readRequest(int fd) {
    char buffer[8192];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

void sendAllBytes(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Listens on a loopback port and hands each accepted connection, with its number (0, 1, ...),
// to the script, then closes it; for the test's life.
class FakePlayer {
  public:
    using Script = std::function<void(int connection, int index)>;

    explicit FakePlayer(Script script) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(listener_);
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, script = std::move(script)] {
            for (int index = 0;; ++index) {
                const int connection = accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                script(connection, index);
                close(connection);
            }
        });
    }
    ~FakePlayer() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

const std::string kKodiVersion = R"({"id":1,"jsonrpc":"2.0","result":{"version":{"major":13}}})";

std::string httpReply(const std::string& body, std::size_t claimedLength) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(claimedLength) + "\r\nConnection: close\r\n\r\n" + body;
}

const std::string kVlcStatus =
    R"({"state":"playing","apiversion":3,"currentplid":3,"length":20,"position":0.1,"rate":1})";

TEST(FollowPlayerErrors, ACutOffOrHostileReplyEndsWithOneMessageAndTheRoomOff) {
    struct Case {
        std::string scheme;
        FakePlayer::Script script;
        std::string message;
    };
    const Case cases[] = {
        {"kodi://",
         [](int fd, int) {
             readRequest(fd);
             sendAllBytes(fd, kKodiVersion);
             readRequest(fd);  // Player.GetActivePlayers
             sendAllBytes(fd, R"({"id":2,"jsonrpc":"2.0","result":[{"playerid":1,"ty)");
         },
         "Kodi closed the connection in the middle of a message"},
        {"kodi://",
         [](int fd, int) {
             readRequest(fd);
             sendAllBytes(fd, kKodiVersion);
             // a notification nested far deeper than any of Kodi's
             sendAllBytes(fd, R"({"jsonrpc":"2.0","method":"Player.OnPlay","params":)" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}");
             readRequest(fd);
         },
         "Kodi sent something that is no JSON object"},
        {"vlc+http://:pw@",
         [](int fd, int index) {
             readRequest(fd);
             // the first status answers whole; a later one is cut off
             sendAllBytes(fd, index == 0 ? httpReply(kVlcStatus, kVlcStatus.size())
                                         : httpReply(kVlcStatus.substr(0, 40), 2000));
         },
         "VLC's reply was cut off (40 of 2000 bytes)"},
        {"vlc://",
         [](int fd, int) {
             readRequest(fd);
             sendAllBytes(fd,
                          "status change: ( new input: file:///tmp/film.mp4 )\r\n"
                          "status: returned 0 (no error)\r\nstatus change: ( play st");
         },
         "VLC's remote control closed the connection in the middle of a line"},
    };
    for (const Case& c : cases) {
        immersa::test::PluginSandbox sandbox;
        sandbox.folder.addDriver("alpha.so");
        sandbox.folder.writePluginList("alpha.so;1;");
        FakePlayer player(c.script);
        const immersa::test::ProcessResult run =
            immersa::test::runProcess({kTool, "follow", c.scheme + player.address()});
        EXPECT_EQ(run.exitStatus, 1) << c.message << ": " << run.err;
        EXPECT_NE(run.err.find("immersa follow: " + c.message), std::string::npos) << run.err;
        const std::vector<std::string> switches =
            sandbox.journal.linesWith("alpha#1 activateAllDevices");
        ASSERT_FALSE(switches.empty()) << c.message;
        EXPECT_EQ(switches.back(), "alpha#1 activateAllDevices 0") << c.message;
    }
}

}  // namespace

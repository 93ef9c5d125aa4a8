// Host names as destinations, against a resolver of the test's own: the test runs in a child
// process with a private network namespace (loopback only) and a private mount namespace whose
// /etc/resolv.conf names a DNS server on 127.0.0.1 that the test plays. No look-up can leave the
// machine, and the test decides when (and whether) a query is answered, so it shows by behaviour
// that activation never waits for the resolver. Needs root; skips with the reason otherwise.
#include "RoomDriver.h"
#include "room/UdpReceiver.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace room {
namespace {

constexpr int kSkipped = 77;

// The DNS server on 127.0.0.1:53 of the namespace: receives queries and answers them when told.
class HeldDnsServer {
  public:
    HeldDnsServer() {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = socket_ >= 0 &&
                 ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~HeldDnsServer() { ::close(socket_); }
    HeldDnsServer(const HeldDnsServer&) = delete;
    HeldDnsServer& operator=(const HeldDnsServer&) = delete;
    bool bound() const { return bound_; }

    struct Query {
        std::vector<std::uint8_t> bytes;
        sockaddr_in from{};
        std::string name;  // the question's name, dotted
    };
    // The next query, or one with no bytes after timeoutMs.
    Query next(int timeoutMs) {
        Query query;
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) != 1) {
            return query;
        }
        query.bytes.resize(512);
        socklen_t length = sizeof query.from;
        const ssize_t size = ::recvfrom(socket_, query.bytes.data(), query.bytes.size(), 0,
                                        reinterpret_cast<sockaddr*>(&query.from), &length);
        query.bytes.resize(size < 12 ? 0 : static_cast<std::size_t>(size));
        for (std::size_t at = 12; at < query.bytes.size() && query.bytes[at] != 0;) {
            const std::size_t label = query.bytes[at];
            query.name +=
                (query.name.empty() ? "" : ".") +
                std::string(query.bytes.begin() + at + 1,
                            query.bytes.begin() + std::min(at + 1 + label, query.bytes.size()));
            at += label + 1;
        }
        return query;
    }
    // Answers with the address 127.0.0.1, or with "no such name" (NXDOMAIN).
    void answer(const Query& query, bool found) {
        std::size_t end = 12;
        while (end < query.bytes.size() && query.bytes[end] != 0) {
            end += query.bytes[end] + 1;
        }
        end = std::min(end + 5, query.bytes.size());  // the name's end, type and class
        std::vector<std::uint8_t> reply(query.bytes.begin(), query.bytes.begin() + end);
        reply[2] = 0x81;  // a response, recursion desired
        reply[3] = found ? 0x80 : 0x83;
        reply[6] = 0;
        reply[7] = found ? 1 : 0;
        reply[8] = reply[9] = reply[10] = reply[11] = 0;
        if (found) {
            const std::uint8_t record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
            reply.insert(reply.end(), std::begin(record), std::end(record));
        }
        ::sendto(socket_, reply.data(), reply.size(), 0,
                 reinterpret_cast<const sockaddr*>(&query.from), sizeof query.from);
    }

  private:
    int socket_ = -1;
    bool bound_ = false;
};

// The private namespaces of the child: loopback up, and the resolver on it.
bool enterPrivateNetwork(const std::string& resolvConf, std::string& reason) {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        reason = std::string("no private network and mount namespace: ") + std::strerror(errno);
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        reason =
            std::string("cannot put a resolv.conf of the test's in place: ") + std::strerror(errno);
        return false;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &request) == 0);
    ::close(s);
    if (!up) {
        reason = "cannot bring loopback up in the namespace";
    }
    return up;
}

std::uint16_t universeOf(const std::vector<std::uint8_t>& datagram) {
    return datagram.size() < 115 ? 0
                                 : static_cast<std::uint16_t>(datagram[113] << 8 | datagram[114]);
}

// The scenario, in the child. Returns 0 when it holds, kSkipped or 1 with the reason in failure.
int hostNamesAreLookedUpOnceOffTheHostsThread(std::string& failure) {
    immersa::test::TempDirectory dir;
    const std::string resolvConf =
        dir.write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:60 attempts:1\n");
    if (!enterPrivateNetwork(resolvConf, failure)) {
        return kSkipped;
    }
    HeldDnsServer dns;
    if (!dns.bound()) {
        failure = "cannot play the DNS server on 127.0.0.1:53";
        return kSkipped;
    }
    immersa::test::UdpReceiver receiver;
    const std::string port = std::to_string(receiver.port());
    const std::string path = dir.write(
        "dmx-patch.json",
        R"({"outputs": [{"name": "stage", "protocol": "e131", "destination": "slow-lookup.test",
                         "port": )" +
            port + R"(, "universe": 1},
                        {"name": "broken", "protocol": "e131",
                         "destination": "no\u001b[2Jsuch.test", "port": )" +
            port +
            R"(, "universe": 2}],
            "profiles": [], "fixtures": []})");
    RoomDriver driver(path);
    auto activation = std::async(std::launch::async, [&] { driver.activateAllDevices(true); });

    const HeldDnsServer::Query held = dns.next(20000);
    if (held.name != "slow-lookup.test") {
        failure = "the resolver of the namespace got no query for slow-lookup.test";
        return 1;
    }
    // Bounds on waits, not on speed: an activation that waits for the resolver returns only
    // when the held query is answered or the resolver gives up after 60 s.
    if (activation.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failure = "activation waits for the look-up of the destination";
        dns.answer(held, false);
        return 1;
    }
    if (!driver.sending()) {
        failure = "activation did not start the output: " + driver.getErrorMessage();
        return 1;
    }
    if (!receiver.receive(300).empty()) {
        failure = "a frame went out before its destination's address was known";
        return 1;
    }
    dns.answer(held, true);
    const std::vector<std::uint8_t> first = receiver.receive(5000);
    if (universeOf(first) != 1) {
        failure = "no frame of universe 1 once slow-lookup.test was 127.0.0.1";
        return 1;
    }
    // The second name: answered "no such name" if it is asked at all (the system may refuse the
    // control character itself); either way one line says what is wrong, escaped.
    const HeldDnsServer::Query broken = dns.next(2000);
    if (!broken.bytes.empty()) {
        dns.answer(broken, false);
    }
    for (int i = 0; i < 100 && !driver.hasError(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string message = driver.getErrorMessage();
    const std::string start =
        path +
        R"(: output "broken": field "destination": cannot find the host "no\x1b[2Jsuch.test": )";
    const std::string end = "; the room sends nothing on this output";
    if (message.compare(0, start.size(), start) != 0 ||
        message.size() < start.size() + end.size() ||
        message.compare(message.size() - end.size(), end.size(), end) != 0 ||
        message.find('\x1b') != std::string::npos) {
        failure = "the look-up failure reads: " + message;
        return 1;
    }
    driver.activateAllDevices(false);
    driver.activateAllDevices(true);
    if (!dns.next(500).bytes.empty()) {
        failure = "a second activation looked a destination up again";
        return 1;
    }
    bool sawOutput = false;
    for (int i = 0; i < 20 && !sawOutput; ++i) {
        const std::vector<std::uint8_t> datagram = receiver.receive(2000);
        if (datagram.empty()) {
            break;
        }
        sawOutput = universeOf(datagram) == 1 && datagram[112] == 0;
    }
    if (!sawOutput) {
        failure = "the second run sent nothing to slow-lookup.test";
        return 1;
    }
    driver.activateAllDevices(false);
    return 0;
}

TEST(ResolverNamespaceTest, HostNamesAreLookedUpOnceAndActivationNeverWaitsForThem) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        std::string failure;
        const int status = hostNamesAreLookedUpOnceOffTheHostsThread(failure);
        ::write(report[1], failure.data(), failure.size());
        ::_exit(status);
    }
    ::close(report[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kSkipped) {
        GTEST_SKIP() << failure;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

}  // namespace
}  // namespace room

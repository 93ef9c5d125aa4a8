// Test servers as child processes on Linux: fork and exec, the port read from a pipe or probed,
// SIGTERM at the end.
#include "support/LocalServers.h"

#include "support/ProcessRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace immersa::test {

namespace {

bool acceptsConnections(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted =
        connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return accepted;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& argv) {
    start(argv, true, 0);
}

void ServerProcess::start(const std::vector<std::string>& argv, bool portOnStdout, int knownPort) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    const pid_t pid = fork();
    process_ = pid;
    if (pid == 0) {
        close(output[0]);
        dup2(output[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execProgram(argv);
    }
    close(output[1]);
    if (portOnStdout) {
        std::string line;
        pollfd wait{output[0], POLLIN, 0};
        while (poll(&wait, 1, 20000) > 0) {
            char c;
            if (read(output[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        port_ = line.empty() ? 0 : std::atoi(line.c_str());
    } else {
        port_ = knownPort;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!acceptsConnections(port_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    close(output[0]);
    // A server that printed its port listens already; probing it would use up a scripted reply.
    if (port_ <= 0 || (!portOnStdout && !acceptsConnections(port_))) {
        throw std::runtime_error("the server " + argv[0] + " did not start");
    }
}

ServerProcess::~ServerProcess() {
    if (process_ > 0) {
        kill(static_cast<pid_t>(process_), SIGTERM);
        waitpid(static_cast<pid_t>(process_), nullptr, 0);
    }
}

int unusedPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    close(listener);
    return ntohs(address.sin_port);
}

}  // namespace immersa::test

// Test servers for test programs under Wine: the Linux server runs under the Wine bridge, which
// writes its port to a file and stops it when the socket this object holds closes.
#include "support/LocalServers.h"

#include "support/SystemAccess.h"
#include "support/TempDirectory.h"
#include "support/win32/WineBridge.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <sstream>
#include <stdexcept>

namespace immersa::test {

namespace {

// Windows Sockets for the whole test program.
void startSockets() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        throw std::runtime_error("Windows Sockets did not start");
    }
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& argv) {
    start(argv, true, 0);
}

void ServerProcess::start(const std::vector<std::string>& argv, bool portOnStdout, int knownPort) {
    startSockets();
    TempDirectory handover;
    const std::string portFile = handover.path() + "/port";
    std::vector<std::string> arguments{"serve", helperPath(portFile),
                                       std::to_string(portOnStdout ? 0 : knownPort), "--"};
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    startBridge(arguments);
    if (!waitForFile(portFile, 30)) {
        throw std::runtime_error("the server " + argv[0] + " did not start");
    }
    std::istringstream ports(readFileBytes(portFile));
    int controlPort = 0;
    ports >> port_ >> controlPort;
    const SOCKET control = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = loopback(controlPort);
    if (control == INVALID_SOCKET ||
        connect(control, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (control != INVALID_SOCKET) {
            closesocket(control);
        }
        throw std::runtime_error("cannot reach the bridge of " + argv[0]);
    }
    if (port_ <= 0) {
        closesocket(control);
        throw std::runtime_error("the server " + argv[0] + " did not start");
    }
    process_ = static_cast<std::intptr_t>(control);
}

ServerProcess::~ServerProcess() {
    if (process_ != -1) {
        closesocket(static_cast<SOCKET>(process_));  // the bridge stops the server
    }
}

int unusedPort() {
    startSockets();
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopback(0);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(listener);
    return ntohs(address.sin_port);
}

}  // namespace immersa::test

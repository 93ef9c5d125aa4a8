// TCP connections on Windows: Windows Sockets 2.2, started once for the process, a non-blocking
// socket whose connect is bounded in time, reads that never wait.
// Windows Sockets must come before windows.h, which WideText.h brings.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "../TcpSocket.h"

#include "WideText.h"

namespace immersa::tool::platform {

namespace {

bool socketsStarted(std::string& problem) {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) {
        problem = "cannot start Windows Sockets: " + systemMessage(static_cast<DWORD>(started));
    }
    return started == 0;
}

// Waits at most timeoutMs for socket to become writable (connected) or to fail.
bool connectWithin(SOCKET socket, const addrinfo& address, int timeoutMs, std::string& problem) {
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) {
        return true;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) {
        problem = systemMessage(static_cast<DWORD>(WSAGetLastError()));
        return false;
    }
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    if (ready <= 0) {
        problem = ready == 0 ? "no answer within " + std::to_string(timeoutMs) + " ms"
                             : systemMessage(static_cast<DWORD>(WSAGetLastError()));
        return false;
    }
    if (FD_ISSET(socket, &failed)) {
        int error = 0;
        int length = sizeof error;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        problem = systemMessage(static_cast<DWORD>(error));
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, int timeoutMs,
                                              std::string& problem) {
    if (port <= 0 || port > 65535) {
        problem = "no port " + std::to_string(port);
        return nullptr;
    }
    if (!socketsStarted(problem)) {
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0) {
        problem = "cannot resolve " + host + ": " + systemMessage(static_cast<DWORD>(resolved));
        return nullptr;
    }
    SOCKET connected = INVALID_SOCKET;
    problem = "no address for " + host;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        SOCKET candidate = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (candidate == INVALID_SOCKET) {
            continue;
        }
        u_long nonBlocking = 1;
        ioctlsocket(candidate, FIONBIO, &nonBlocking);
        if (connectWithin(candidate, *address, timeoutMs, problem)) {
            connected = candidate;
            break;
        }
        closesocket(candidate);
    }
    freeaddrinfo(found);
    if (connected == INVALID_SOCKET) {
        return nullptr;
    }
    const BOOL on = TRUE;
    setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return std::unique_ptr<TcpSocket>(new TcpSocket(static_cast<WaitHandle>(connected)));
}

int TcpSocket::freeLoopbackPort(std::string& problem) {
    if (!socketsStarted(problem)) {
        return 0;
    }
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (probe == INVALID_SOCKET ||
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        problem =
            "no free port on 127.0.0.1: " + systemMessage(static_cast<DWORD>(WSAGetLastError()));
        if (probe != INVALID_SOCKET) {
            closesocket(probe);
        }
        return 0;
    }
    closesocket(probe);
    return ntohs(address.sin_port);
}

TcpSocket::~TcpSocket() {
    closesocket(static_cast<SOCKET>(handle_));
}

bool TcpSocket::sendAll(const std::string& bytes) {
    const SOCKET socket = static_cast<SOCKET>(handle_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(socket, &writable);
            timeval second{1, 0};
            if (select(0, nullptr, &writable, nullptr, &second) == 1) {
                continue;
            }
        }
        return false;  // gone, or reading nothing for a second: gone for us
    }
    return true;
}

ReadCount TcpSocket::readSome(char* buffer, std::size_t capacity) {
    const int n = recv(static_cast<SOCKET>(handle_), buffer, static_cast<int>(capacity), 0);
    if (n > 0) {
        return n;
    }
    return n < 0 && WSAGetLastError() == WSAEWOULDBLOCK ? 0 : kReadEnded;
}

}  // namespace immersa::tool::platform

// TCP connections on Windows Sockets 2.2: WSAStartup and WSACleanup around each use (Winsock
// counts them), getaddrinfo, a connect bounded by select, select-bounded receives.
#include "platform/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

namespace immersa::platform {

namespace {

SOCKET socketOf(SocketHandle handle) {
    return static_cast<SOCKET>(handle);
}

// Waits until handle is readable (or, with writable, until a connect ended either way) for at
// most timeoutMs. The select result.
int waitFor(SOCKET handle, bool writable, int timeoutMs) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(handle, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(handle, &failed);
    const int bounded = timeoutMs < 0 ? 0 : timeoutMs;
    timeval wait{bounded / 1000, (bounded % 1000) * 1000};
    return select(0, writable ? nullptr : &ready, writable ? &ready : nullptr,
                  writable ? &failed : nullptr, &wait);
}

// Connects handle to address within timeoutMs: a non-blocking connect, a wait for it to end, then
// its own result. The socket is blocking again afterwards.
ConnectFailure connectWithin(SOCKET handle, const addrinfo& address, int timeoutMs) {
    u_long nonBlocking = 1;
    if (ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) {
        return ConnectFailure::NoSocket;
    }
    ConnectFailure result = ConnectFailure::None;
    if (::connect(handle, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            result = ConnectFailure::Refused;
        } else {
            const int ready = waitFor(handle, true, timeoutMs);
            int error = 0;
            int length = sizeof error;
            if (ready == 0) {
                result = ConnectFailure::TimedOut;
            } else if (ready < 0 ||
                       getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                  &length) != 0 ||
                       error != 0) {
                result = ConnectFailure::Refused;
            }
        }
    }
    u_long blocking = 0;
    if (result == ConnectFailure::None && ioctlsocket(handle, FIONBIO, &blocking) != 0) {
        result = ConnectFailure::NoSocket;
    }
    return result;
}

}  // namespace

bool startSocketService() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return false;
    }
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();  // an older service than the one asked for
        return false;
    }
    return true;
}

void endSocketService() {
    WSACleanup();
}

std::unique_ptr<TcpConnection> TcpConnection::connect(const std::string& host, std::uint16_t port,
                                                      int timeoutMs, ConnectFailure& failure) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        failure = ConnectFailure::NotResolved;
        return nullptr;
    }
    // IPv4 addresses first, then the others, each group in the resolver's order.
    std::vector<const addrinfo*> candidates;
    for (const bool ipv4 : {true, false}) {
        for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
            if ((address->ai_family == AF_INET) == ipv4) {
                candidates.push_back(address);
            }
        }
    }
    // The most telling reason wins: an address that gave no answer says more than one that
    // refused, and either says more than a socket that could not be made.
    failure = ConnectFailure::NoSocket;
    SOCKET connected = INVALID_SOCKET;
    for (const addrinfo* address : candidates) {
        const SOCKET handle =
            socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (handle == INVALID_SOCKET) {
            continue;
        }
        const ConnectFailure attempt = connectWithin(handle, *address, timeoutMs);
        if (attempt == ConnectFailure::None) {
            connected = handle;
            break;
        }
        closesocket(handle);
        if (attempt == ConnectFailure::TimedOut ||
            (attempt == ConnectFailure::Refused && failure != ConnectFailure::TimedOut)) {
            failure = attempt;
        }
    }
    freeaddrinfo(found);
    if (connected == INVALID_SOCKET) {
        return nullptr;
    }
    failure = ConnectFailure::None;
    return std::unique_ptr<TcpConnection>(new TcpConnection(static_cast<SocketHandle>(connected)));
}

TcpConnection::~TcpConnection() {
    closesocket(socketOf(handle_));
}

bool TcpConnection::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send takes an int count: large texts go in pieces
        const std::size_t piece = std::min<std::size_t>(bytes.size() - sent, 1u << 30);
        const int count = send(socketOf(handle_), bytes.data() + sent, static_cast<int>(piece), 0);
        if (count == SOCKET_ERROR) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

ReceiveStatus TcpConnection::receive(char* buffer, std::size_t size, int timeoutMs,
                                     std::size_t& received) {
    const int ready = waitFor(socketOf(handle_), false, timeoutMs);
    if (ready == 0) {
        return ReceiveStatus::TimedOut;
    }
    if (ready == SOCKET_ERROR) {
        return ReceiveStatus::Failed;
    }
    const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
    const int count = recv(socketOf(handle_), buffer, static_cast<int>(piece), 0);
    if (count == SOCKET_ERROR) {
        return ReceiveStatus::Failed;
    }
    if (count == 0) {
        return ReceiveStatus::Closed;
    }
    received = static_cast<std::size_t>(count);
    return ReceiveStatus::Data;
}

}  // namespace immersa::platform

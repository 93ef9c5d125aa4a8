// TCP connections on Windows Sockets 2.2: WSAStartup and WSACleanup around each use, getaddrinfo,
// connect, select-bounded receives.
#include "platform/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

namespace immersa::platform {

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
                                                      ConnectFailure& failure) {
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
    failure = ConnectFailure::NoAnswer;
    SOCKET connected = INVALID_SOCKET;
    for (const addrinfo* address : candidates) {
        const SOCKET handle =
            socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (handle == INVALID_SOCKET) {
            failure = ConnectFailure::NoSocket;
            continue;
        }
        if (::connect(handle, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) {
            connected = handle;
            break;
        }
        closesocket(handle);
        failure = ConnectFailure::NoAnswer;
    }
    freeaddrinfo(found);
    if (connected == INVALID_SOCKET) {
        return nullptr;
    }
    failure = ConnectFailure::None;
    return std::unique_ptr<TcpConnection>(new TcpConnection(connected));
}

TcpConnection::~TcpConnection() {
    closesocket(static_cast<SOCKET>(descriptor_));
}

bool TcpConnection::sendAll(const std::string& bytes) {
    const SOCKET handle = static_cast<SOCKET>(descriptor_);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send takes an int count: large texts go in pieces
        const std::size_t piece = std::min<std::size_t>(bytes.size() - sent, 1u << 30);
        const int count = send(handle, bytes.data() + sent, static_cast<int>(piece), 0);
        if (count == SOCKET_ERROR) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

ReceiveStatus TcpConnection::receive(char* buffer, std::size_t size, int timeoutMs,
                                     std::size_t& received) {
    const SOCKET handle = static_cast<SOCKET>(descriptor_);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle, &readable);
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &wait);
    if (ready == 0) {
        return ReceiveStatus::TimedOut;
    }
    if (ready == SOCKET_ERROR) {
        return ReceiveStatus::Failed;
    }
    const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
    const int count = recv(handle, buffer, static_cast<int>(piece), 0);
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

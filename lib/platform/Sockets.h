// Platform service: TCP connections for the library's own HTTP client. A backend implements these
// functions with its system's sockets (BSD sockets, Windows Sockets 2); nothing here names an
// operating-system type.
#ifndef IMMERSA_PLATFORM_SOCKETS_H
#define IMMERSA_PLATFORM_SOCKETS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace immersa::platform {

// A connected socket as the backend knows it: wide enough for a POSIX descriptor and for a
// Windows SOCKET, which is pointer-sized.
using SocketHandle = std::intptr_t;

// Starts the process's use of the socket service. Each true result must be matched by one
// endSocketService(); the backend counts them, so several clients may exist at once.
// Returns false, and starts nothing, when the service cannot start.
bool startSocketService();
// Ends one use begun by a successful startSocketService().
void endSocketService();

enum class ConnectFailure {
    None,
    NoSocket,     // no socket could be made for any address
    NotResolved,  // the host name gave no address
    Refused,      // every address refused or was unreachable
    TimedOut,     // at least one address gave no answer in time, and none accepted
};

enum class ReceiveStatus { Data, Closed, TimedOut, Failed };

// One connected TCP stream; closed when the object goes.
class TcpConnection {
  public:
    // Resolves host and tries each of its addresses in turn, IPv4 ones first, waiting at most
    // timeoutMs for each address to accept. Returns null, with failure set to the reason, when
    // none connects; never blocks longer than timeoutMs per address plus the name lookup.
    static std::unique_ptr<TcpConnection> connect(const std::string& host, std::uint16_t port,
                                                  int timeoutMs, ConnectFailure& failure);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Writes every byte, continuing after partial writes and interruptions. Returns false when
    // a write fails (a peer that went away is a failure, never a signal). Meant for short texts
    // that fit the system's send buffer: it does not bound how long a peer that reads nothing
    // can hold it.
    bool sendAll(const std::string& bytes);

    // Waits at most timeoutMs (at least 0) for data, then reads up to size bytes into buffer.
    // received is set only when the status is Data. Closed: the peer ended the stream; TimedOut:
    // nothing arrived in time (the connection stays usable); Failed: the connection broke.
    ReceiveStatus receive(char* buffer, std::size_t size, int timeoutMs, std::size_t& received);

  private:
    explicit TcpConnection(SocketHandle handle) : handle_(handle) {}
    SocketHandle handle_;
};

}  // namespace immersa::platform

#endif

// Platform service: TCP connections for the library's own HTTP client.
#ifndef IMMERSA_PLATFORM_SOCKETS_H
#define IMMERSA_PLATFORM_SOCKETS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace immersa::platform {

// Starts and ends the process's use of the socket service; each start is matched by one end.
// False when the service cannot start. (Nothing to do here: the system's sockets are always on.)
bool startSocketService();
void endSocketService();

enum class ConnectFailure { None, NoSocket, NotResolved, NoAnswer };

enum class ReceiveStatus { Data, Closed, TimedOut, Failed };

// One connected TCP stream; closed when the object goes.
class TcpConnection {
  public:
    // Resolves host and tries each of its addresses in turn, IPv4 ones first. Null, with failure
    // set, when the name does not resolve, no address answers, or no socket can be made.
    static std::unique_ptr<TcpConnection> connect(const std::string& host, std::uint16_t port,
                                                  ConnectFailure& failure);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Writes every byte, continuing after partial writes. False when a write fails.
    bool sendAll(const std::string& bytes);

    // Waits at most timeoutMs for data, then reads up to size bytes into buffer; received is the
    // count when the status is Data.
    ReceiveStatus receive(char* buffer, std::size_t size, int timeoutMs, std::size_t& received);

  private:
    explicit TcpConnection(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace immersa::platform

#endif

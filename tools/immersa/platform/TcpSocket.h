// A TCP connection to a player's control port (VLC's remote control and web interface, Kodi's
// JSON-RPC): the same non-blocking reads and bounded writes as LocalSocket, on a host and port.
#ifndef IMMERSA_TOOLS_PLATFORM_TCPSOCKET_H
#define IMMERSA_TOOLS_PLATFORM_TCPSOCKET_H

#include "WaitHandle.h"

#include <memory>
#include <string>

namespace immersa::tool::platform {

class TcpSocket {
  public:
    // Connects to host (a numeric address, or a name the system resolves, such as "localhost")
    // and port, waiting at most timeoutMs. Null, with problem set to the system's reason
    // ("Connection refused", "timed out"), when nothing accepts there.
    static std::unique_ptr<TcpSocket> connect(const std::string& host, int port, int timeoutMs,
                                              std::string& problem);
    // A TCP port on 127.0.0.1 that nothing listens on at the moment of the call, for a player the
    // tool starts itself; 0, with problem set, when the system gives none.
    static int freeLoopbackPort(std::string& problem);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Writes all of bytes, waiting while the peer is slow to read (a second at most). False when
    // the peer has gone (never a signal that ends the process).
    bool sendAll(const std::string& bytes);
    // Reads what has arrived, without waiting.
    ReadCount readSome(char* buffer, std::size_t capacity);
    WaitHandle waitHandle() const { return handle_; }

  private:
    explicit TcpSocket(WaitHandle handle) : handle_(handle) {}
    WaitHandle handle_;
};

}  // namespace immersa::tool::platform

#endif

// A connection to a local inter-process socket, as mpv's --input-ipc-server offers one: a Unix
// domain socket on POSIX, a named pipe (\\.\pipe\NAME) on Windows.
#ifndef IMMERSA_TOOLS_PLATFORM_LOCALSOCKET_H
#define IMMERSA_TOOLS_PLATFORM_LOCALSOCKET_H

#include "WaitHandle.h"

#include <memory>
#include <string>

namespace immersa::tool::platform {

class LocalSocket {
  public:
    // Connects to the socket at path. Null, with problem set to the system's reason ("No such file
    // or directory", "Connection refused"), when nothing listens there.
    static std::unique_ptr<LocalSocket> connect(const std::string& path, std::string& problem);
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Writes all of bytes, waiting while the peer is slow to read. False when the peer has gone
    // (never a signal that ends the process).
    bool sendAll(const std::string& bytes);
    // Reads what has arrived, without waiting.
    ReadCount readSome(char* buffer, std::size_t capacity);
    WaitHandle waitHandle() const { return handle_; }

  private:
    explicit LocalSocket(WaitHandle handle) : handle_(handle) {}
    WaitHandle handle_;
};

// A socket path that only this user can reach, made fresh for one private mpv: a new folder
// under the temporary directory, removed with what is in it at destruction (POSIX); a pipe name
// of this process's own (Windows). path() is empty, and problem() says why, when none could be
// made.
class PrivateSocketPath {
  public:
    PrivateSocketPath();
    ~PrivateSocketPath();
    PrivateSocketPath(const PrivateSocketPath&) = delete;
    PrivateSocketPath& operator=(const PrivateSocketPath&) = delete;

    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

  private:
    std::string folder_;
    std::string path_;
    std::string problem_;
};

}  // namespace immersa::tool::platform

#endif

// Real servers on 127.0.0.1 for the transport tests, each a process of its own: the scripted raw
// HTTP server, Python's static-file server, nginx with its folder listing, and a TLS server with a
// certificate from a CA the test makes.
#ifndef IMMERSA_TESTS_SUPPORT_LOCALSERVERS_H
#define IMMERSA_TESTS_SUPPORT_LOCALSERVERS_H

#include "TempDirectory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace immersa::test {

// A server process that prints its port on the first line of its standard output; stopped at the
// end.
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& argv);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" (or https)
    std::string origin(const char* scheme = "http") const;

  protected:
    ServerProcess() = default;
    void start(const std::vector<std::string>& argv, bool portOnStdout, int knownPort);

  private:
    std::intptr_t process_ = -1;  // Linux: the server's process id; Windows: the bridge's socket
    int port_ = 0;
};

// One scripted reply of the raw server.
struct ScriptedReply {
    struct Part {
        std::string text;
        int pauseMs = 0;
    };
    std::vector<Part> parts;
    bool close = true;  // false: keep the connection open after the reply
};

// Answers each connection with the next reply and records the exact bytes of each request.
class ScriptedHttpServer {
  public:
    explicit ScriptedHttpServer(const std::vector<ScriptedReply>& replies);
    std::string origin() const { return process_->origin(); }
    int port() const { return process_->port(); }
    // The requests received so far, in order.
    std::vector<std::string> requests() const;

  private:
    TempDirectory dir_;
    std::string log_;
    std::unique_ptr<ServerProcess> process_;
};

// Python's http.server over folder.
class PythonFolderServer : public ServerProcess {
  public:
    explicit PythonFolderServer(const std::string& folder);
};

// nginx with "autoindex on" over folder, on a free port.
class NginxFolderServer : public ServerProcess {
  public:
    explicit NginxFolderServer(const std::string& folder);

  private:
    TempDirectory prefix_;
};

// A CA and a server certificate for 127.0.0.1 and localhost signed by it, made with openssl.
struct TestCertificates {
    TestCertificates();
    TempDirectory dir;
    std::string caCertificate;
    std::string serverCertificate;
    std::string serverKey;
};

// An HTTPS static-file server over folder with the test certificates. "/status/NNN/PATH" serves
// PATH with the status NNN; "/dribble/PATH" announces 1000 bytes and sends 2 bytes a second.
class TlsFolderServer : public ServerProcess {
  public:
    TlsFolderServer(const std::string& folder, const TestCertificates& certificates);
};

// A port on 127.0.0.1 where a connection attempt gets no answer: a listener that never accepts,
// its queue full.
class SilentListener : public ServerProcess {
  public:
    SilentListener();
};

// A port on 127.0.0.1 where nothing listens (for "cannot connect").
int unusedPort();

}  // namespace immersa::test

#endif

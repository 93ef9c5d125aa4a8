// Local test servers as child processes.
#include "LocalServers.h"

#include "ProcessRun.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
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

const std::string kServers = IMMERSA_TEST_SERVERS_DIR;

// JSON string literal of bytes taken as Latin-1 (the scripted server reads them back the same way).
std::string jsonText(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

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

std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/usr/local/sbin"}) {
        const std::string candidate = std::string(folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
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
    pid_ = fork();
    if (pid_ == 0) {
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
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string ServerProcess::origin(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
}

ScriptedHttpServer::ScriptedHttpServer(const std::vector<ScriptedReply>& replies)
    : log_(dir_.path() + "/requests.log") {
    std::string script = "[";
    for (std::size_t i = 0; i < replies.size(); ++i) {
        script += i == 0 ? "{\"parts\": [" : ", {\"parts\": [";
        for (std::size_t j = 0; j < replies[i].parts.size(); ++j) {
            script += (j == 0 ? "" : ", ") + std::string("{\"text\": ") +
                      jsonText(replies[i].parts[j].text) +
                      ", \"pause_ms\": " + std::to_string(replies[i].parts[j].pauseMs) + "}";
        }
        script += std::string("], \"close\": ") + (replies[i].close ? "true" : "false") + "}";
    }
    script += "]";
    const std::string scriptPath = dir_.write("script.json", script);
    process_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "python3", kServers + "/scripted_http_server.py", scriptPath, log_});
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::vector<std::string> requests;
    std::ifstream file(log_);
    std::string line;
    while (std::getline(file, line)) {
        // one JSON string per line; requests are plain ASCII apart from \r and \n
        std::string decoded;
        for (std::size_t i = 1; i + 1 < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() - 1) {
                const char next = line[++i];
                if (next == 'r') {
                    decoded += '\r';
                } else if (next == 'n') {
                    decoded += '\n';
                } else if (next == 'u') {
                    decoded += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
                    i += 4;
                } else {
                    decoded += next;
                }
            } else {
                decoded += line[i];
            }
        }
        requests.push_back(decoded);
    }
    return requests;
}

PythonFolderServer::PythonFolderServer(const std::string& folder) {
    start({"python3", kServers + "/listing_http_server.py", folder}, true, 0);
}

NginxFolderServer::NginxFolderServer(const std::string& folder) {
    const int port = unusedPort();
    const std::string conf = prefix_.write("nginx.conf", "error_log " + prefix_.path() +
                                                             "/error.log;\n"
                                                             "pid " +
                                                             prefix_.path() +
                                                             "/nginx.pid;\n"
                                                             "events { worker_connections 64; }\n"
                                                             "http {\n"
                                                             "  access_log off;\n"
                                                             "  client_body_temp_path " +
                                                             prefix_.path() +
                                                             "/body;\n"
                                                             "  proxy_temp_path " +
                                                             prefix_.path() +
                                                             "/proxy;\n"
                                                             "  fastcgi_temp_path " +
                                                             prefix_.path() +
                                                             "/fastcgi;\n"
                                                             "  uwsgi_temp_path " +
                                                             prefix_.path() +
                                                             "/uwsgi;\n"
                                                             "  scgi_temp_path " +
                                                             prefix_.path() +
                                                             "/scgi;\n"
                                                             "  server {\n"
                                                             "    listen 127.0.0.1:" +
                                                             std::to_string(port) +
                                                             ";\n"
                                                             "    root " +
                                                             folder +
                                                             ";\n"
                                                             "    autoindex on;\n"
                                                             "  }\n"
                                                             "}\n");
    start({findProgram("nginx"), "-p", prefix_.path(), "-c", conf, "-g",
           "daemon off; master_process off;"},
          false, port);
}

TestCertificates::TestCertificates()
    : caCertificate(dir.path() + "/ca.pem"),
      serverCertificate(dir.path() + "/server.pem"),
      serverKey(dir.path() + "/server-key.pem") {
    const std::string caKey = dir.path() + "/ca-key.pem";
    const std::string request = dir.path() + "/server.csr";
    const std::string extensions = dir.write(
        "server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out",
         caCertificate, "-days", "2", "-subj", "/CN=ImmersaLib Test CA"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", serverKey, "-out", request,
         "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", request, "-CA", caCertificate, "-CAkey", caKey,
         "-CAcreateserial", "-out", serverCertificate, "-days", "2", "-extfile", extensions},
    };
    for (const auto& step : steps) {
        const ProcessResult made = runProcess(step);
        if (made.exitStatus != 0) {
            throw std::runtime_error("openssl failed: " + made.err);
        }
    }
}

TlsFolderServer::TlsFolderServer(const std::string& folder, const TestCertificates& certificates) {
    start({"python3", kServers + "/tls_http_server.py", folder, certificates.serverCertificate,
           certificates.serverKey},
          true, 0);
}

SilentListener::SilentListener() {
    start({"python3", kServers + "/silent_listener.py"}, true, 0);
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

// Local test servers as child processes: what each server is given. Starting and stopping them is
// per system (posix/ServerProcess.cpp, win32/ServerProcess.cpp). Every path a server is given is
// the one a Linux helper sees (helperPath).
#include "LocalServers.h"

#include "ProcessRun.h"
#include "SystemAccess.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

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

}  // namespace

std::string ServerProcess::origin(const char* scheme) const {
    const bool tls = std::string(scheme) == "https";
    return std::string(scheme) + "://" + (tls ? tlsServerName() : "127.0.0.1") + ":" +
           std::to_string(port_);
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
    process_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{"python3", kServers + "/scripted_http_server.py",
                                 helperPath(scriptPath), helperPath(log_)});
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
    start({"python3", kServers + "/listing_http_server.py", helperPath(folder)}, true, 0);
}

NginxFolderServer::NginxFolderServer(const std::string& folder) {
    const int port = unusedPort();
    const std::string prefix = helperPath(prefix_.path());
    const std::string conf = prefix_.write("nginx.conf", "error_log " + prefix +
                                                             "/error.log;\n"
                                                             "pid " +
                                                             prefix +
                                                             "/nginx.pid;\n"
                                                             "events { worker_connections 64; }\n"
                                                             "http {\n"
                                                             "  access_log off;\n"
                                                             "  client_body_temp_path " +
                                                             prefix +
                                                             "/body;\n"
                                                             "  proxy_temp_path " +
                                                             prefix +
                                                             "/proxy;\n"
                                                             "  fastcgi_temp_path " +
                                                             prefix +
                                                             "/fastcgi;\n"
                                                             "  uwsgi_temp_path " +
                                                             prefix +
                                                             "/uwsgi;\n"
                                                             "  scgi_temp_path " +
                                                             prefix +
                                                             "/scgi;\n"
                                                             "  server {\n"
                                                             "    listen 127.0.0.1:" +
                                                             std::to_string(port) +
                                                             ";\n"
                                                             "    root " +
                                                             helperPath(folder) +
                                                             ";\n"
                                                             "    autoindex on;\n"
                                                             "  }\n"
                                                             "}\n");
    start({helperProgram("nginx"), "-p", prefix, "-c", helperPath(conf), "-g",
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
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", helperPath(caKey),
         "-out", helperPath(caCertificate), "-days", "2", "-subj", "/CN=ImmersaLib Test CA"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", helperPath(serverKey),
         "-out", helperPath(request), "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", helperPath(request), "-CA", helperPath(caCertificate),
         "-CAkey", helperPath(caKey), "-CAcreateserial", "-out", helperPath(serverCertificate),
         "-days", "2", "-extfile", helperPath(extensions)},
    };
    for (const auto& step : steps) {
        const ProcessResult made = runProcess(step);
        if (made.exitStatus != 0) {
            throw std::runtime_error("openssl failed: " + made.err);
        }
    }
}

TlsFolderServer::TlsFolderServer(const std::string& folder, const TestCertificates& certificates) {
    start({"python3", kServers + "/tls_http_server.py", helperPath(folder),
           helperPath(certificates.serverCertificate), helperPath(certificates.serverKey)},
          true, 0);
}

SilentListener::SilentListener() {
    start({"python3", kServers + "/silent_listener.py"}, true, 0);
}

}  // namespace immersa::test

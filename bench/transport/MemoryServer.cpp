// The benchmarks' web server: generated descriptions, framed once, sent whole on every request.
#include "MemoryServer.h"

#include <algorithm>
#include <cstdio>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace immersa::bench {

namespace {

constexpr std::size_t kChunkBytes = 8192;
constexpr std::size_t kTinyChunkBytes = 16;

// Wind effects with a time, activate, duration, intensity value and range and a location; half of
// them in groups of four.
std::string generateDocument(std::size_t bytes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" si:timeScale=\"90000\">\n";
    for (long i = 0; xml.size() < bytes; ++i) {
        const bool grouped = i % 8 < 4;
        if (grouped && i % 4 == 0) {
            xml += "  <sedl:GroupOfEffects si:pts=\"" + std::to_string(4500 * i) + "\">\n";
        }
        xml += "  <sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(4500 * i) +
               "\" activate=\"true\" intensity-value=\"" + std::to_string(i % 100) +
               "\" intensity-range=\"0 100\" duration=\"9000\""
               " location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
        if (grouped && i % 4 == 3) {
            xml += "  </sedl:GroupOfEffects>\n";
        }
    }
    return xml + "</sedl:SEM>\n";
}

std::string lengthReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunkedReply(const std::string& body, std::size_t chunkBytes) {
    std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += chunkBytes) {
        const std::size_t length = std::min(chunkBytes, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", length);
        reply += size;
        reply.append(body, at, length);
        reply += "\r\n";
    }
    return reply + "0\r\n\r\n";
}

}  // namespace

MemoryServer::MemoryServer()
    : document_(generateDocument(10 * 1000 * 1000)),
      big_(lengthReply(document_)),
      bigChunked_(chunkedReply(document_, kChunkBytes)),
      bigTinyChunks_(chunkedReply(document_, kTinyChunkBytes)),
      small_(lengthReply(generateDocument(2000))) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

MemoryServer::~MemoryServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
}

std::string MemoryServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

const std::string& MemoryServer::answerFor(const std::string& request) const {
    const std::string line = request.substr(0, request.find("\r\n"));
    if (line.find("/big.xml ") != std::string::npos) {
        return big_;
    }
    if (line.find("/big-chunked.xml ") != std::string::npos) {
        return bigChunked_;
    }
    if (line.find("/big-tiny-chunks.xml ") != std::string::npos) {
        return bigTinyChunks_;
    }
    return small_;
}

void MemoryServer::serve() {
    while (!stopping_) {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        std::string request;
        char buffer[4096];
        ssize_t count;
        while (request.find("\r\n\r\n") == std::string::npos &&
               (count = recv(connection, buffer, sizeof buffer, 0)) > 0) {
            request.append(buffer, static_cast<std::size_t>(count));
        }
        const std::string& answer = answerFor(request);
        std::size_t sent = 0;
        while (sent < answer.size()) {
            count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(count);
        }
        // the client has its whole reply: it need not wait for the close
        close(connection);
    }
}

MemoryServer& server() {
    static MemoryServer instance;
    return instance;
}

QuietStandardOutput::QuietStandardOutput() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, STDOUT_FILENO);
    close(nothing);
}

QuietStandardOutput::~QuietStandardOutput() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
}

}  // namespace immersa::bench

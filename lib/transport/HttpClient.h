// The library's own HTTP/1.1 client: one GET on a fresh TCP connection, for the descriptions and
// folder listings of a web server. Facade -> description download -> here -> the server.
#ifndef IMMERSA_TRANSPORT_HTTPCLIENT_H
#define IMMERSA_TRANSPORT_HTTPCLIENT_H

#include "platform/Sockets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace immersa {

// Bounds of every request: a server that sends nothing for this long, or more than this much, ends
// the request with an error text.
constexpr int kReceiveTimeoutMs = 10000;
constexpr std::size_t kMaxReplyBytes = 64u * 1024u * 1024u;

// The parsed reply of one request.
struct HttpResponse {
    std::int32_t status = 0;
    std::string body;  // for status 200
    std::string head;  // for status 200: the status line and the headers
};

// Keeps two texts about its last steps, an error text and an information text, for the download
// to print when something fails; it prints nothing itself but the port of a URL that names one.
class HttpClient {
  public:
    // Splits url ("http://host[:port]/path") into host, port (80 unless named) and path. A URL
    // that cannot be split makes a client that never connects, with the reason as its error text.
    explicit HttpClient(const std::string& url);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool connectToHost();
    // GET path + suffix. For status 200 the body; for any other status the whole reply as read;
    // an empty text when the reply is incomplete or malformed (the error text says why).
    // Only while connected.
    std::string request(const std::string& suffix);
    void disconnect();

    // How long a request waits for data before it gives up (kReceiveTimeoutMs unless set).
    void setReceiveTimeout(int milliseconds) { receiveTimeoutMs_ = milliseconds; }

    std::string errorText() const { return errorText_; }
    std::string infoText() const { return infoText_; }

    const std::string& host() const { return host_; }
    const std::string& path() const { return path_; }
    std::uint16_t port() const { return port_; }
    bool isConnected() const { return connected_; }

    // The exact request text for method, path and host; empty for any method but "GET".
    static std::string buildRequest(const std::string& method, const std::string& path,
                                    const std::string& host);

  private:
    // Reads one whole reply: its head, then its body as the head frames it (Content-Length,
    // chunked, or up to the close). False, with the error text set, when that cannot be done.
    bool receiveReply(std::string& reply, HttpResponse& response);

    std::string host_;
    std::string path_;
    std::uint16_t port_ = 80;
    std::unique_ptr<platform::TcpConnection> socket_;
    std::string errorText_ = "NO ERROR";
    std::string infoText_;
    bool connected_ = false;
    bool splittable_ = true;
    int receiveTimeoutMs_ = kReceiveTimeoutMs;
};

}  // namespace immersa

#endif

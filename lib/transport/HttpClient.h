// The library's own HTTP/1.1 client: one GET on a fresh TCP connection, for the descriptions and
// folder listings of a web server. Facade -> description download -> here -> the server.
#ifndef IMMERSA_TRANSPORT_HTTPCLIENT_H
#define IMMERSA_TRANSPORT_HTTPCLIENT_H

#include "HttpDeadlines.h"

#include "platform/Sockets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace immersa {

// A reply larger than this ends the request with an error text.
constexpr std::size_t kMaxReplyBytes = 64u * 1024u * 1024u;

// The parsed reply of one request.
struct HttpResponse {
    std::int32_t status = 0;
    std::string body;  // for status 200
    std::string head;  // for status 200: the status line and the headers
};

// Whether url starts with scheme ("http://", given in lower case), letter case ignored.
bool startsWithScheme(const std::string& url, const std::string& scheme);

// Whether text can stand in a request line or header as it is: no control byte, no space, no
// DEL. Anything else could end the line early and start one of the server's choosing.
bool isSendableInRequest(const std::string& text);

// Keeps two texts about its last steps, an error text and an information text, for the download
// to print when something fails; it prints nothing itself but the port of a URL that names one.
class HttpClient {
  public:
    // Splits url ("http://host[:port]/path", the scheme in any letter case) into host, port (80
    // unless named) and path. A URL that cannot be split makes a client that never connects,
    // with the reason as its error text.
    explicit HttpClient(const std::string& url, const HttpDeadlines& deadlines = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Connects within the connect deadline for each of the host's addresses.
    bool connectToHost();
    // GET path + suffix, the whole reply within the reply deadline and no pause longer than the
    // idle deadline. For status 200 the body; for any other status the whole reply as read; an
    // empty text when the reply is incomplete, late or not HTTP (the error text says why).
    // Only while connected.
    std::string request(const std::string& suffix);
    void disconnect();

    std::string errorText() const { return errorText_; }
    std::string infoText() const { return infoText_; }
    // Why the last connect or request failed, as one plain sentence for the user ("no complete
    // reply within 30 s", "the server answered 404 Not Found"); empty after a success.
    const std::string& failureReason() const { return failureReason_; }

    const std::string& host() const { return host_; }
    const std::string& path() const { return path_; }
    std::uint16_t port() const { return port_; }
    bool isConnected() const { return connected_; }

    // The exact request text for method, path and host; empty for any method but "GET" and for
    // a path or host that is not sendable as it is.
    static std::string buildRequest(const std::string& method, const std::string& path,
                                    const std::string& host);

  private:
    // Reads one whole reply into response (status, and body or whole reply). False, with the
    // texts set, when that cannot be done within the deadlines.
    bool receiveReply(HttpResponse& response, std::string& wholeReply);
    void failWith(const std::string& errorText, const std::string& reason);

    std::string host_;
    std::string path_;
    std::uint16_t port_ = 80;
    HttpDeadlines deadlines_;
    std::unique_ptr<platform::TcpConnection> socket_;
    std::string errorText_ = "NO ERROR";
    std::string infoText_;
    std::string failureReason_;
    bool connected_ = false;
    bool splittable_ = true;
};

}  // namespace immersa

#endif

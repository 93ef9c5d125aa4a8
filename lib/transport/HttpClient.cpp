// HTTP client. The request text is fixed byte for byte; the reply is read until it is complete as
// its head frames it, never by waiting for a pause, and never beyond the deadlines.
#include "HttpClient.h"

#include "HttpReplyParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace immersa {

namespace {

const char* const kReadError = "Error at reading data from socket ... ";
// The most a single receive takes from the socket.
constexpr std::size_t kReceiveBytes = 65000;

bool parsePort(const std::string& text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int number = std::stoi(text);
    if (number < 1 || number > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace

bool startsWithScheme(const std::string& url, const std::string& scheme) {
    if (url.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) != scheme[i]) {
            return false;
        }
    }
    return true;
}

bool isSendableInRequest(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x21 || byte == 0x7F;
    });
}

HttpClient::HttpClient(const std::string& url, const HttpDeadlines& deadlines)
    : deadlines_(deadlines) {
    std::string rest;
    if (startsWithScheme(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithScheme(url, "https://")) {
        rest = url.substr(8);
    } else {
        splittable_ = false;
        errorText_ =
            "Cannot split the URL \"" + url + "\": it does not start with http:// or https://";
    }
    if (splittable_) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            splittable_ = false;
            errorText_ = "Cannot split the URL \"" + url + "\": no / after the host";
        } else {
            path_ = rest.substr(slash);
            std::string hostPart = rest.substr(0, slash);
            const std::size_t colon = hostPart.find(':');
            if (colon != std::string::npos) {
                const std::string portText = hostPart.substr(colon + 1);
                std::printf("%s\n", portText.c_str());
                std::fflush(stdout);
                hostPart = hostPart.substr(0, colon);
                if (!parsePort(portText, port_)) {
                    splittable_ = false;
                    errorText_ = "Cannot split the URL \"" + url + "\": the port \"" + portText +
                                 "\" is not a number from 1 to 65535";
                }
            }
            host_ = hostPart;
            if (splittable_ && host_.empty()) {
                splittable_ = false;
                errorText_ = "Cannot split the URL \"" + url + "\": it names no host";
            } else if (splittable_ && !isSendableInRequest(host_)) {
                splittable_ = false;
                errorText_ = "Cannot split the URL \"" + url +
                             "\": its host holds a space or a control byte";
            }
        }
    }
    if (!splittable_) {
        failureReason_ = errorText_;
    }
    infoText_ = "host: " + host_ + " url: " + path_;
}

HttpClient::~HttpClient() {
    disconnect();
}

void HttpClient::failWith(const std::string& errorText, const std::string& reason) {
    errorText_ = errorText;
    failureReason_ = reason;
}

bool HttpClient::connectToHost() {
    if (!splittable_) {
        return false;  // the error text says why
    }
    failureReason_.clear();
    if (!platform::startSocketService()) {
        failWith("Error at initializing Winsock 2.0!", "the socket service cannot start");
        return false;
    }
    platform::ConnectFailure failure = platform::ConnectFailure::None;
    socket_ = platform::TcpConnection::connect(host_, port_, deadlines_.connectMs, failure);
    if (!socket_) {
        const std::string cannotConnect = "Error at connecting to host: " + host_;
        switch (failure) {
            case platform::ConnectFailure::NoSocket:
                failWith("Couldn't create socket.", "no socket could be made");
                break;
            case platform::ConnectFailure::NotResolved:
                failWith(cannotConnect, "the host name " + host_ + " does not resolve");
                break;
            case platform::ConnectFailure::TimedOut:
                failWith(cannotConnect,
                         "no connection within " + durationText(deadlines_.connectMs));
                break;
            default:
                failWith(cannotConnect, "the connection was refused");
                break;
        }
        platform::endSocketService();
        return false;
    }
    infoText_ = "Connected to host: " + host_;
    connected_ = true;
    return true;
}

void HttpClient::disconnect() {
    if (!connected_) {
        return;
    }
    socket_.reset();
    platform::endSocketService();
    connected_ = false;
}

std::string HttpClient::buildRequest(const std::string& method, const std::string& path,
                                     const std::string& host) {
    if (method != "GET" || !isSendableInRequest(path) || !isSendableInRequest(host)) {
        return "";
    }
    return "GET " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" +
           "User-Agent: Immersa Lib - QRV\r\n" + "Accept: text/plain\r\n" + "Keep-Alive: 115\r\n" +
           "Connection: keep-alive\r\n" + "\r\n";
}

std::string HttpClient::request(const std::string& suffix) {
    failureReason_.clear();
    if (!connected_) {
        failWith("Not connected to host: " + host_, "not connected");
        return "";
    }
    const std::string text = buildRequest("GET", path_ + suffix, host_);
    if (text.empty()) {
        failWith("Error at sending...",
                 "the request path holds a space or a control byte and is not sent");
        return "";
    }
    infoText_ = text;
    if (!socket_->sendAll(text)) {
        errorText_ = "Error at sending...";  // the reply is read all the same
    }
    HttpResponse response;
    std::string wholeReply;
    if (!receiveReply(response, wholeReply)) {
        return "";
    }
    if (response.status != 200) {
        // "HTTP/1.1 404 Not Found": the code and the phrase
        failWith("ERROR: Server returned error.",
                 "the server answered " + wholeReply.substr(9, wholeReply.find("\r\n") - 9));
        return wholeReply;
    }
    return std::move(response.body);
}

bool HttpClient::receiveReply(HttpResponse& response, std::string& wholeReply) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlines_.replyMs);
    HttpReplyParser parser(kMaxReplyBytes);
    std::vector<char> buffer(kReceiveBytes);
    while (parser.state() == HttpReplyParser::State::NeedMore) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const bool lastWait = left <= deadlines_.idleMs;
        std::size_t received = 0;
        const platform::ReceiveStatus status =
            left <= 0
                ? platform::ReceiveStatus::TimedOut
                : socket_->receive(buffer.data(), buffer.size(),
                                   lastWait ? static_cast<int>(left) : deadlines_.idleMs, received);
        if (status == platform::ReceiveStatus::Data) {
            parser.feed(buffer.data(), received);
        } else if (status == platform::ReceiveStatus::Closed) {
            parser.finishAtClose();
        } else {
            const std::string reason =
                status == platform::ReceiveStatus::Failed ? std::string("the connection failed")
                : lastWait ? "no complete reply within " + durationText(deadlines_.replyMs)
                           : "no data for " + durationText(deadlines_.idleMs);
            failWith(kReadError + reason, reason);
            return false;
        }
    }
    if (parser.state() == HttpReplyParser::State::Failed) {
        failWith(parser.reason(), parser.reason());
        return false;
    }
    infoText_ = "All data was read from socket.";
    response.status = parser.status();
    if (response.status == 200) {
        response.head = parser.head();
        response.body = parser.takeBody();
    } else {
        wholeReply = parser.takeWholeReply();
    }
    return true;
}

}  // namespace immersa

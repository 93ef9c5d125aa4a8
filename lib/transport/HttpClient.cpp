// HTTP client. The request text is fixed byte for byte; the reply is read until it is complete as
// its head frames it, never by waiting for a pause.
#include "HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace immersa {

namespace {

const char* const kReadError = "Error at reading data from socket ... ";

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return "";
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The value of header name (any letter case) in head, which ends with the blank line.
bool findHeader(const std::string& head, const std::string& name, std::string& value) {
    const std::string wanted = lowerCase(name);
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size()) {
        const std::size_t start = line + 2;
        const std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos || end == start) {
            break;
        }
        const std::size_t colon = head.find(':', start);
        if (colon != std::string::npos && colon < end &&
            lowerCase(head.substr(start, colon - start)) == wanted) {
            value = trimmed(head.substr(colon + 1, end - colon - 1));
            return true;
        }
        line = end;
    }
    return false;
}

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of at most 18 digits, so that it cannot overflow.
bool parseLength(const std::string& text, std::size_t& length) {
    if (!allDigits(text) || text.size() > 18) {
        return false;
    }
    length = static_cast<std::size_t>(std::stoull(text));
    return true;
}

enum class ChunkState { Complete, NeedMore, Malformed };

// Decodes a chunked body from raw; body gets the data of the complete chunks.
ChunkState decodeChunked(const std::string& raw, std::string& body) {
    body.clear();
    std::size_t at = 0;
    while (true) {
        const std::size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos) {
            return raw.size() - at > 1024 ? ChunkState::Malformed : ChunkState::NeedMore;
        }
        std::string sizeText = raw.substr(at, lineEnd - at);
        sizeText = trimmed(sizeText.substr(0, sizeText.find(';')));  // chunk extensions
        if (sizeText.empty() || sizeText.size() > 15 ||
            !std::all_of(sizeText.begin(), sizeText.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            })) {
            return ChunkState::Malformed;
        }
        const std::size_t size = std::stoull(sizeText, nullptr, 16);
        const std::size_t dataStart = lineEnd + 2;
        if (size == 0) {
            // trailers, up to the blank line
            std::size_t trailer = dataStart;
            while (true) {
                const std::size_t end = raw.find("\r\n", trailer);
                if (end == std::string::npos) {
                    return ChunkState::NeedMore;
                }
                if (end == trailer) {
                    return ChunkState::Complete;
                }
                trailer = end + 2;
            }
        }
        if (raw.size() < dataStart + size + 2) {
            return ChunkState::NeedMore;
        }
        if (raw.compare(dataStart + size, 2, "\r\n") != 0) {
            return ChunkState::Malformed;
        }
        body.append(raw, dataStart, size);
        at = dataStart + size + 2;
    }
}

}  // namespace

HttpClient::HttpClient(const std::string& url) {
    std::string rest;
    if (url.find("http://") != std::string::npos) {
        rest = url.substr(std::min<std::size_t>(7, url.size()));
    } else if (url.find("https://") != std::string::npos) {
        rest = url.substr(std::min<std::size_t>(8, url.size()));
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
                std::size_t number = 0;
                if (!parseLength(portText, number) || number < 1 || number > 65535) {
                    splittable_ = false;
                    errorText_ = "Cannot split the URL \"" + url + "\": the port \"" + portText +
                                 "\" is not a number from 1 to 65535";
                } else {
                    port_ = static_cast<std::uint16_t>(number);
                }
            }
            host_ = hostPart;
            if (splittable_ && host_.empty()) {
                splittable_ = false;
                errorText_ = "Cannot split the URL \"" + url + "\": it names no host";
            }
        }
    }
    infoText_ = "host: " + host_ + " url: " + path_;
}

HttpClient::~HttpClient() {
    disconnect();
}

bool HttpClient::connectToHost() {
    if (!splittable_) {
        return false;  // the error text says why
    }
    if (!platform::startSocketService()) {
        errorText_ = "Error at initializing Winsock 2.0!";
        return false;
    }
    platform::ConnectFailure failure = platform::ConnectFailure::None;
    socket_ = platform::TcpConnection::connect(host_, port_, failure);
    if (!socket_) {
        errorText_ = failure == platform::ConnectFailure::NoSocket
                         ? "Couldn't create socket."
                         : "Error at connecting to host: " + host_;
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
    if (method != "GET") {
        return "";
    }
    return "GET " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" +
           "User-Agent: Immersa Lib - QRV\r\n" + "Accept: text/plain\r\n" + "Keep-Alive: 115\r\n" +
           "Connection: keep-alive\r\n" + "\r\n";
}

std::string HttpClient::request(const std::string& suffix) {
    if (!connected_) {
        errorText_ = "Not connected to host: " + host_;
        return "";
    }
    const std::string text = buildRequest("GET", path_ + suffix, host_);
    infoText_ = text;
    if (!socket_->sendAll(text)) {
        errorText_ = "Error at sending...";  // the reply is read all the same
    }
    std::string reply;
    HttpResponse response;
    if (!receiveReply(reply, response)) {
        return "";
    }
    if (response.status != 200) {
        errorText_ = "ERROR: Server returned error.";
        return reply;
    }
    return response.body;
}

bool HttpClient::receiveReply(std::string& reply, HttpResponse& response) {
    std::vector<char> buffer(65000);
    std::size_t headEnd = std::string::npos;
    enum class Framing { Unknown, Length, Chunked, UntilClose } framing = Framing::Unknown;
    std::size_t length = 0;
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = reply.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                headEnd += 4;
                if (reply.size() < 12) {
                    errorText_ = "The server's reply is too short to be HTTP (" +
                                 std::to_string(reply.size()) + " bytes)";
                    return false;
                }
                response.status = std::atoi(reply.substr(9, 3).c_str());
                const std::string head = reply.substr(0, headEnd);
                std::string value;
                if (findHeader(head, "Transfer-Encoding", value) &&
                    lowerCase(value).find("chunked") != std::string::npos) {
                    framing = Framing::Chunked;
                } else if (findHeader(head, "Content-Length", value)) {
                    if (!parseLength(value, length)) {
                        errorText_ =
                            "The server's Content-Length \"" + value + "\" is not a length";
                        return false;
                    }
                    framing = Framing::Length;
                } else if (response.status == 204 || response.status == 304 ||
                           (response.status >= 100 && response.status < 200)) {
                    framing = Framing::Length;  // no body
                    length = 0;
                } else {
                    framing = Framing::UntilClose;
                }
            }
        }
        if (framing == Framing::Length && reply.size() >= headEnd + length) {
            reply.resize(headEnd + length);  // anything after it belongs to no reply of ours
            response.body = reply.substr(headEnd);
            break;
        }
        if (framing == Framing::Chunked) {
            const ChunkState state = decodeChunked(reply.substr(headEnd), response.body);
            if (state == ChunkState::Complete) {
                break;
            }
            if (state == ChunkState::Malformed) {
                errorText_ = "The server's chunked reply does not parse";
                response.body.clear();
                return false;
            }
        }
        if (reply.size() > kMaxReplyBytes) {
            errorText_ = "The server's reply is larger than 64 MiB";
            return false;
        }
        std::size_t received = 0;
        const platform::ReceiveStatus status =
            socket_->receive(buffer.data(), buffer.size(), receiveTimeoutMs_, received);
        if (status == platform::ReceiveStatus::Data) {
            reply.append(buffer.data(), received);
            continue;
        }
        if (status == platform::ReceiveStatus::Closed) {
            if (framing == Framing::UntilClose) {
                response.body = reply.substr(headEnd);
                break;
            }
            errorText_ =
                headEnd == std::string::npos
                    ? (reply.size() < 12 ? "The server's reply is too short to be HTTP (" +
                                               std::to_string(reply.size()) + " bytes)"
                                         : std::string("The server closed the connection "
                                                       "before the end of its reply's head"))
                : framing == Framing::Length
                    ? "The server's Content-Length (" + std::to_string(length) +
                          ") is larger than the reply (" + std::to_string(reply.size() - headEnd) +
                          " bytes)"
                    : std::string(
                          "The server closed the connection in the middle of "
                          "a chunked reply");
            return false;
        }
        errorText_ = std::string(kReadError) +
                     (status == platform::ReceiveStatus::TimedOut
                          ? "no data for " + std::to_string(receiveTimeoutMs_) + " ms"
                          : std::string("the connection failed"));
        return false;
    }
    infoText_ = "All data was read from socket.";
    if (response.status == 200) {
        response.head = reply.substr(0, headEnd);
    }
    return true;
}

}  // namespace immersa

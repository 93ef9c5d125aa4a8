// HTTP reply framing as a state machine over the bytes as they come. Only the head is gathered
// before it is read; the body goes straight to its own buffer, reserved when its length is known.
#include "HttpReplyParser.h"

#include <algorithm>
#include <cstring>

namespace immersa {

namespace {

constexpr std::size_t kMiB = 1024u * 1024u;
// The shortest start that shows a status line: "HTTP/1.1 200" and the byte after it.
constexpr std::size_t kStatusLineStart = 13;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

bool equalsIgnoringCase(const std::string& text, const char* lowerCaseName) {
    const std::size_t length = std::strlen(lowerCaseName);
    if (text.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(text[i]) != lowerCaseName[i]) {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return "";
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A server's text quoted in a reason: at most 40 bytes, anything unprintable as \xNN, so that a
// reason stays one readable line.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + (text.size() > 40 ? "...\"" : "\"");
}

std::string sizeText(std::size_t bytes) {
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
}

// A decimal length of at most 18 digits, so that it cannot overflow.
bool parseLength(const std::string& text, std::size_t& length) {
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), isDigit)) {
        return false;
    }
    length = 0;
    for (const char c : text) {
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

}  // namespace

HttpReplyParser::HttpReplyParser(std::size_t maxBody) : maxBody_(maxBody) {}

std::string HttpReplyParser::statusLine() const {
    return head_.substr(0, head_.find("\r\n"));
}

void HttpReplyParser::fail(std::string reason) {
    state_ = State::Failed;
    reason_ = std::move(reason);
    body_.clear();
    rawBody_.clear();
}

HttpReplyParser::State HttpReplyParser::feed(const char* data, std::size_t size) {
    while (state_ == State::NeedMore && size > 0) {
        std::size_t used = 0;
        if (step_ == Step::Head) {
            used = feedHead(data, size);
        } else {
            used = framing_ == Framing::Chunked ? feedChunked(data, size) : feedBody(data, size);
            if (keepRaw_ && state_ != State::Failed) {
                rawBody_.append(data, used);
            }
        }
        data += used;
        size -= used;
    }
    return state_;
}

bool HttpReplyParser::statusLineStartsWell() const {
    static const char kPrefix[] = "HTTP/1.";
    for (std::size_t i = 0; i < head_.size() && i < kStatusLineStart; ++i) {
        const char c = head_[i];
        const bool fits = i < 7    ? c == kPrefix[i]
                          : i == 7 ? isDigit(c)
                          : i == 8 ? c == ' '
                          : i == 9 ? c >= '1' && c <= '9'  // codes run from 100
                          : i < 12 ? isDigit(c)
                                   : c == ' ' || c == '\r';
        if (!fits) {
            return false;
        }
    }
    return true;
}

std::size_t HttpReplyParser::feedHead(const char* data, std::size_t size) {
    const std::size_t before = head_.size();
    // Never hold more than the bound plus one byte: that byte shows the bound is passed. Interim
    // replies count towards the bound, so that a server cannot send them without end.
    const std::size_t take = std::min(size, kMaxHeadBytes + 1 - interimBytes_ - before);
    head_.append(data, take);
    if (!statusLineStartsWell()) {
        fail("The server's reply does not start with an HTTP/1.x status line: " +
             quoted(head_.substr(0, head_.find("\r\n"))));
        return take;
    }
    const std::size_t end = head_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
    if (end == std::string::npos) {
        if (interimBytes_ + head_.size() > kMaxHeadBytes) {
            failHeadTooLarge();
        }
        return take;
    }
    head_.resize(end + 4);
    const std::size_t used = head_.size() - before;
    if (head_.size() < kStatusLineStart + 1) {
        fail("The server's reply does not start with an HTTP/1.x status line: " +
             quoted(statusLine()));
        return used;
    }
    readHead();
    return used;
}

void HttpReplyParser::failHeadTooLarge() {
    fail("The server's reply head is larger than " + sizeText(kMaxHeadBytes) +
         (interimBytes_ > 0 ? " with its interim replies" : ""));
}

void HttpReplyParser::readHead() {
    status_ = (head_[9] - '0') * 100 + (head_[10] - '0') * 10 + (head_[11] - '0');
    keepRaw_ = status_ != 200;
    bool hasLength = false;
    std::string lengthText;
    bool hasCoding = false;
    std::string coding;
    std::size_t line = head_.find("\r\n") + 2;
    while (line + 2 < head_.size()) {
        const std::size_t end = head_.find("\r\n", line);
        const std::size_t colon = head_.find(':', line);
        if (colon == std::string::npos || colon >= end || colon == line) {
            fail("The server's reply has a header line without a name: " +
                 quoted(head_.substr(line, end - line)));
            return;
        }
        const std::string name = head_.substr(line, colon - line);
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; })) {
            fail("The server's reply has a header name that is not a name: " + quoted(name));
            return;
        }
        const std::string value = trimmed(head_.substr(colon + 1, end - colon - 1));
        if (equalsIgnoringCase(name, "content-length")) {
            if (hasLength && value != lengthText) {
                fail("The server's reply has two different Content-Length headers");
                return;
            }
            hasLength = true;
            lengthText = value;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            coding += (hasCoding ? ", " : "") + value;
            hasCoding = true;
        }
        line = end + 2;
    }

    if (status_ == 101) {
        // An answer to an Upgrade header; what follows is not HTTP/1.x any more.
        fail("The server switched to another protocol (" + statusLine().substr(9) +
             "), which no request of this client asks for");
        return;
    }
    if (status_ < 200) {
        // An interim reply (100 Continue, 103 Early Hints, ...): the final reply follows it
        // (RFC 9110, section 15.2).
        interimBytes_ += head_.size();
        head_.clear();
        status_ = 0;
        keepRaw_ = false;
        if (interimBytes_ > kMaxHeadBytes) {
            failHeadTooLarge();
        }
        return;
    }
    step_ = Step::Body;
    if (status_ == 204 || status_ == 304) {
        complete();  // no body, whatever the headers say
    } else if (hasCoding) {
        if (!equalsIgnoringCase(coding, "chunked")) {
            fail("The server's Transfer-Encoding " + quoted(coding) + " is not supported");
            return;
        }
        framing_ = Framing::Chunked;
        step_ = Step::ChunkSize;
    } else if (hasLength) {
        if (!parseLength(lengthText, length_)) {
            fail("The server's Content-Length " + quoted(lengthText) + " is not a length");
            return;
        }
        if (length_ > maxBody_) {
            fail("The server's reply is larger than " + sizeText(maxBody_));
            return;
        }
        framing_ = Framing::Length;
        body_.reserve(length_);
        if (length_ == 0) {
            complete();
        }
    } else {
        framing_ = Framing::UntilClose;
    }
}

std::size_t HttpReplyParser::feedBody(const char* data, std::size_t size) {
    if (framing_ == Framing::Length) {
        const std::size_t take = std::min(size, length_ - body_.size());
        body_.append(data, take);
        if (body_.size() == length_) {
            complete();
        }
        return take;
    }
    if (size > maxBody_ - body_.size()) {
        fail("The server's reply is larger than " + sizeText(maxBody_));
        return size;
    }
    body_.append(data, size);
    return size;
}

std::size_t HttpReplyParser::takeLine(const char* data, std::size_t size, std::size_t limit,
                                      const char* what, bool& ended) {
    ended = false;
    std::size_t at = 0;
    while (at < size && !ended) {
        const void* newline = std::memchr(data + at, '\n', size - at);
        const std::size_t end =
            newline == nullptr ? size : static_cast<const char*>(newline) - data + 1;
        // Never hold more than the bound plus one byte: that byte shows the bound is passed.
        const std::size_t take = std::min(end - at, limit + 1 - line_.size());
        line_.append(data + at, take);
        at += take;
        const std::size_t length = line_.size();
        ended = length >= 2 && line_[length - 2] == '\r' && line_[length - 1] == '\n';
        if (!ended && length > limit) {
            fail(std::string("The server's chunked reply does not parse: ") + what +
                 " is longer than " + std::to_string(limit) + " bytes");
            return at;
        }
    }
    if (ended) {
        line_.resize(line_.size() - 2);
    }
    return at;
}

void HttpReplyParser::chunkSizeLineDone() {
    const std::string digits = trimmed(line_.substr(0, line_.find(';')));  // drop extensions
    if (digits.empty() || digits.size() > 15 ||
        !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        fail("The server's chunked reply does not parse: " + quoted(line_) +
             " is not a chunk size");
        return;
    }
    std::size_t size = 0;
    for (const char c : digits) {
        size = size * 16 + static_cast<std::size_t>(hexValue(c));
    }
    line_.clear();
    if (size == 0) {
        step_ = Step::Trailers;
    } else if (size > maxBody_ - body_.size()) {
        fail("The server's reply is larger than " + sizeText(maxBody_));
    } else {
        length_ = size;
        step_ = Step::ChunkData;
    }
}

std::size_t HttpReplyParser::feedChunked(const char* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size && state_ == State::NeedMore) {
        switch (step_) {
            case Step::ChunkSize: {
                bool ended = false;
                at +=
                    takeLine(data + at, size - at, kMaxChunkLineBytes, "a chunk-size line", ended);
                if (ended) {
                    chunkSizeLineDone();
                }
                break;
            }
            case Step::ChunkData: {
                const std::size_t take = std::min(size - at, length_);
                body_.append(data + at, take);
                at += take;
                length_ -= take;
                if (length_ == 0) {
                    step_ = Step::ChunkDataEnd;
                    dataEndMatched_ = 0;
                }
                break;
            }
            case Step::ChunkDataEnd:
                if (data[at++] != "\r\n"[dataEndMatched_]) {
                    fail(
                        "The server's chunked reply does not parse: a chunk's data is not "
                        "followed by CRLF");
                } else if (++dataEndMatched_ == 2) {
                    step_ = Step::ChunkSize;
                }
                break;
            case Step::Trailers: {
                bool ended = false;
                const std::size_t taken =
                    takeLine(data + at, size - at, kMaxHeadBytes, "a trailer line", ended);
                at += taken;
                trailerBytes_ += taken;
                if (state_ != State::NeedMore) {
                    break;
                }
                if (trailerBytes_ > kMaxHeadBytes) {
                    fail("The server's chunked reply does not parse: its trailer is larger than " +
                         sizeText(kMaxHeadBytes));
                } else if (ended) {
                    if (line_.empty()) {
                        complete();
                    }
                    line_.clear();
                }
                break;
            }
            default:
                at = size;  // not reached: the head and plain bodies have their own steps
                break;
        }
    }
    return at;
}

HttpReplyParser::State HttpReplyParser::finishAtClose() {
    if (state_ != State::NeedMore) {
        return state_;
    }
    if (step_ == Step::Head) {
        fail(head_.size() < kStatusLineStart - 1 && interimBytes_ == 0
                 ? "The server's reply is too short to be HTTP (" + std::to_string(head_.size()) +
                       " bytes)"
                 : std::string(
                       "The server closed the connection before the end of its reply's head"));
    } else if (framing_ == Framing::UntilClose) {
        complete();
    } else if (framing_ == Framing::Length) {
        fail("The server's Content-Length (" + std::to_string(length_) +
             ") is larger than the reply (" + std::to_string(body_.size()) + " bytes)");
    } else {
        fail("The server closed the connection in the middle of a chunked reply");
    }
    return state_;
}

}  // namespace immersa

// The framing of one HTTP/1.x reply, fed in the pieces the network delivers: the status line, the
// headers, then a body framed by Content-Length, by chunks, or by the end of the connection.
// Interim replies (1xx) before it are skipped, except 101, which fails. Each
// byte is looked at once, so a reply costs the same however it is split or chunked.
// HTTP client -> here; the client owns the socket and the deadlines.
#ifndef IMMERSA_TRANSPORT_HTTPREPLYPARSER_H
#define IMMERSA_TRANSPORT_HTTPREPLYPARSER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace immersa {

class HttpReplyParser {
  public:
    enum class State { NeedMore, Complete, Failed };

    // A head larger than this (counting the interim replies before it) is no reply of a web
    // server we read from.
    static constexpr std::size_t kMaxHeadBytes = 1024u * 1024u;
    // A chunk-size line (with its extensions) longer than this does not parse.
    static constexpr std::size_t kMaxChunkLineBytes = 1024u;

    // maxBody bounds the body (the decoded one, for chunks); a reply announcing or sending more
    // fails.
    explicit HttpReplyParser(std::size_t maxBody);

    // Takes the next piece of the reply. Bytes after a complete reply are ignored; after
    // Complete or Failed nothing changes.
    State feed(const char* data, std::size_t size);
    // The server closed the connection: completes a body that runs up to the close, and fails
    // any other reply that is not complete yet.
    State finishAtClose();

    State state() const { return state_; }
    // Why the reply failed; empty otherwise.
    const std::string& reason() const { return reason_; }
    // The final reply's status code, once its status line has been read (0 before).
    std::int32_t status() const { return status_; }
    // The status line, without its line end.
    std::string statusLine() const;
    // The status line and headers, up to and including the blank line.
    const std::string& head() const { return head_; }
    // The body as framed (chunks decoded), moved out.
    std::string takeBody() { return std::move(body_); }
    // The reply as it came, head and body with its framing: only kept for a status other than
    // 200, whose reply is handed on whole.
    std::string takeWholeReply() { return head_ + rawBody_; }

  private:
    enum class Step { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers };
    enum class Framing { None, Length, Chunked, UntilClose };

    std::size_t feedHead(const char* data, std::size_t size);
    std::size_t feedBody(const char* data, std::size_t size);
    std::size_t feedChunked(const char* data, std::size_t size);
    // Whether head_, as far as it goes, can still begin "HTTP/1.x NNN".
    bool statusLineStartsWell() const;
    // Reads the status and picks the framing from the complete head.
    void readHead();
    // Takes the bytes of a line (chunk size or trailer) up to its CRLF, which sets ended and is
    // dropped from line_; fails when the line passes limit. The count of bytes taken.
    std::size_t takeLine(const char* data, std::size_t size, std::size_t limit, const char* what,
                         bool& ended);
    void chunkSizeLineDone();
    void fail(std::string reason);
    void failHeadTooLarge();
    void complete() { state_ = State::Complete; }

    std::size_t maxBody_;
    State state_ = State::NeedMore;
    Step step_ = Step::Head;
    Framing framing_ = Framing::None;
    std::string reason_;
    std::int32_t status_ = 0;
    std::string head_;              // the head being read; an interim one is dropped once read
    std::size_t interimBytes_ = 0;  // the heads of the interim replies skipped so far
    std::string body_;
    std::string rawBody_;
    bool keepRaw_ = false;
    std::size_t length_ = 0;          // Content-Length, or what is left of the current chunk
    std::string line_;                // the chunk-size or trailer line being read
    std::size_t trailerBytes_ = 0;    // all trailer lines so far
    std::size_t dataEndMatched_ = 0;  // how much of the CRLF after a chunk's data has come
};

}  // namespace immersa

#endif

// The reply framing without a socket: the same reply in any pieces frames the same way, and every
// malformed or oversized reply fails with its reason.
#include "transport/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace immersa {
namespace {

using State = HttpReplyParser::State;

constexpr std::size_t kLimit = 64;

struct Framed {
    State state;
    std::int32_t status;
    std::string body;
    std::string whole;
    std::string reason;
};

// reply fed in pieces of piece bytes (0: whole), then the close when closes.
Framed frame(const std::string& reply, std::size_t piece, bool closes) {
    HttpReplyParser parser(kLimit);
    const std::size_t step = piece == 0 ? reply.size() + 1 : piece;
    for (std::size_t at = 0; at < reply.size(); at += step) {
        parser.feed(reply.data() + at, std::min(step, reply.size() - at));
    }
    if (closes) {
        parser.finishAtClose();
    }
    Framed framed{parser.state(), parser.status(), "", "", parser.reason()};
    framed.whole = parser.takeWholeReply();
    framed.body = parser.takeBody();
    return framed;
}

struct FailingCase {
    const char* name;
    std::string reply;
    bool closes;
    const char* reason;
};

// Each reply, whole and byte by byte, fails with its reason and gives no body.
void expectEachFails(const std::vector<FailingCase>& cases) {
    for (const FailingCase& c : cases) {
        for (const std::size_t piece : {0, 1}) {
            const Framed framed = frame(c.reply, piece, c.closes);
            EXPECT_EQ(framed.state, State::Failed) << c.name << " " << piece;
            EXPECT_NE(framed.reason.find(c.reason), std::string::npos)
                << c.name << " " << piece << ": " << framed.reason;
            EXPECT_EQ(framed.body, "") << c.name;
        }
    }
}

TEST(HttpReplyParser, EveryFramingGivesTheSameBodyInAnyPieces) {
    struct Case {
        const char* name;
        std::string reply;
        bool closes;
        std::int32_t status;
        std::string body;
    };
    const Case cases[] = {
        {"content length, bytes after it ignored",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, 200, "hello"},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "4\r\n<sed\r\n7;note=x\r\nl:SEM/>\r\nA \r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, 200, "<sedl:SEM/>0123456789"},
        {"up to the close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nuntil the end", true, 200,
         "until the end"},
        {"no reason phrase, no body", "HTTP/1.1 204\r\nContent-Length: 3\r\n\r\nabc", false, 204,
         ""},
        {"an empty body", "HTTP/1.1 200 OK\r\ncontent-length:0\r\n\r\n", false, 200, ""},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {0, 1, 2, 7}) {
            const Framed framed = frame(c.reply, piece, c.closes);
            EXPECT_EQ(framed.state, State::Complete) << c.name << " " << piece << framed.reason;
            EXPECT_EQ(framed.status, c.status) << c.name << " " << piece;
            EXPECT_EQ(framed.body, c.body) << c.name << " " << piece;
        }
    }
}

TEST(HttpReplyParser, AReplyWithAnotherStatusIsKeptWholeWithItsFraming) {
    const std::string reply =
        "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nnot\r\n0\r\n\r\n";
    for (const std::size_t piece : {0, 1, 5}) {
        const Framed framed = frame(reply, piece, false);
        EXPECT_EQ(framed.state, State::Complete);
        EXPECT_EQ(framed.status, 404);
        EXPECT_EQ(framed.whole, reply);
    }
}

TEST(HttpReplyParser, InterimRepliesBeforeTheFinalOneAreSkipped) {
    const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    const std::string hints = "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
    struct Case {
        const char* name;
        std::string reply;
        std::int32_t status;
        std::string body;
    };
    const Case cases[] = {
        {"103 Early Hints", hints + final, 200, "hello"},
        {"100 Continue without headers", "HTTP/1.1 100 Continue\r\n\r\n" + final, 200, "hello"},
        {"several, of several codes",
         "HTTP/1.1 100 Continue\r\n\r\n" + hints + "HTTP/1.1 102 Processing\r\n\r\n" + hints +
             final,
         200, "hello"},
        {"before an error status", hints + "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         404, ""},
        {"an unknown 1xx code", "HTTP/1.1 199 Whatever\r\n\r\n" + final, 200, "hello"},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {0, 1, 3}) {
            const Framed framed = frame(c.reply, piece, false);
            EXPECT_EQ(framed.state, State::Complete) << c.name << " " << piece << framed.reason;
            EXPECT_EQ(framed.status, c.status) << c.name << " " << piece;
            EXPECT_EQ(framed.body, c.body) << c.name << " " << piece;
        }
    }
    // The reply handed on whole for another status is the final one alone.
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnot";
    EXPECT_EQ(frame(hints + notFound, 1, false).whole, notFound);
}

TEST(HttpReplyParser, InterimRepliesThatNeverEndOrSwitchProtocolsFail) {
    const std::string hints = "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n";
    std::string flood;
    while (flood.size() <= HttpReplyParser::kMaxHeadBytes) {
        flood += hints;
    }
    expectEachFails({
        {"101 Switching Protocols, which no request of ours asks for",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", false,
         "The server switched to another protocol (101 Switching Protocols)"},
        {"interim replies without a final one", hints + hints, true,
         "closed the connection before the end of its reply's head"},
        {"interim replies past the head bound", flood, false, "reply head is larger than 1 MiB"},
        {"a malformed interim reply", "HTTP/1.1 103 Early Hints\r\nLink\r\n\r\n", false,
         "header line without a name"},
    });
}

TEST(HttpReplyParser, MalformedIncompleteAndOversizedRepliesFailWithTheirReason) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    expectEachFails({
        {"not HTTP", "XXXXXXXXX200 nonsense\r\n\r\n<sedl:SEM/>", false,
         "does not start with an HTTP/1.x status line"},
        {"another protocol", "ICY 200 OK\r\n\r\n", false, "HTTP/1.x status line"},
        {"HTTP/2 framing", "HTTP/2 200\r\n\r\n", false, "HTTP/1.x status line"},
        {"a two-digit status", "HTTP/1.1 20 OK\r\n\r\n", false, "HTTP/1.x status line"},
        {"a status below 100", "HTTP/1.1 000 OK\r\n\r\n", false, "HTTP/1.x status line"},
        {"a four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", false, "HTTP/1.x status line"},
        {"a header line without a colon", ok + "Content-Length 5\r\n\r\nhello", false,
         "header line without a name: \"Content-Length 5\""},
        {"a header name with a space", ok + "Content Length: 5\r\n\r\nhello", false,
         "header name that is not a name"},
        {"two different lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false,
         "two different Content-Length headers"},
        {"a length that is not a number", ok + "Content-Length: 0x10\r\n\r\n", false,
         "Content-Length \"0x10\" is not a length"},
        {"a transfer coding we cannot decode", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n",
         false, "Transfer-Encoding \"gzip, chunked\" is not supported"},
        {"a chunk's data not followed by CRLF", chunked + "3\r\nabcXY0\r\n\r\n", false,
         "a chunk's data is not followed by CRLF"},
        {"a chunk size that is not hex", chunked + "zz\r\nhello\r\n0\r\n\r\n", false,
         "\"zz\" is not a chunk size"},
        {"a chunk size that would overflow", chunked + "10000000000000000\r\n", false,
         "is not a chunk size"},
        {"a chunk-size line without end", chunked + std::string(2000, '1'), false,
         "a chunk-size line is longer than 1024 bytes"},
        {"an announced body over the limit", ok + "Content-Length: 65\r\n\r\n", false,
         "larger than 64 bytes"},
        {"chunks over the limit", chunked + "40\r\n" + std::string(64, 'a') + "\r\n1\r\n", false,
         "larger than 64 bytes"},
        {"a body up to the close over the limit", ok + "\r\n" + std::string(65, 'a'), false,
         "larger than 64 bytes"},
        {"a head without end", ok + std::string(HttpReplyParser::kMaxHeadBytes, 'a'), false,
         "reply head is larger than 1 MiB"},
        {"closed in the status line", "HTTP/1.1", true, "too short to be HTTP (8 bytes)"},
        {"closed in the head", ok + "Content-Length: 5\r\n", true,
         "closed the connection before the end of its reply's head"},
        {"closed in the body", ok + "Content-Length: 10\r\n\r\nhello", true,
         "Content-Length (10) is larger than the reply (5 bytes)"},
        {"closed in the chunks", chunked + "5\r\nhel", true, "in the middle of a chunked reply"},
        {"closed in the trailer", chunked + "0\r\nX-Trailer: 1\r\n", true,
         "in the middle of a chunked reply"},
    });
}

TEST(HttpReplyParser, UnprintableBytesInAReasonAreEscaped) {
    const Framed framed =
        frame(std::string("HTTP/1.1 200 OK\r\nContent-Length: \x1b[2J\r\n\r\n"), 0, false);
    EXPECT_EQ(framed.reason, "The server's Content-Length \"\\x1b[2J\" is not a length");
}

}  // namespace
}  // namespace immersa

// libFuzzer target: any bytes as an HTTP reply, fed once whole and once in the random pieces the
// network could deliver, must be framed the same way both times (state, status, body; interim
// replies skipped), never crash, hang or leak, and keep the body within its bound.
//   first byte: bit 0 = the server closes after the bytes; the rest seeds the piece sizes
#include "transport/HttpReplyParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Small enough for inputs to reach it.
constexpr std::size_t kMaxBody = 4096;

using immersa::HttpReplyParser;

void check(bool invariant) {
    if (!invariant) {
        __builtin_trap();
    }
}

struct Framed {
    HttpReplyParser::State state;
    std::int32_t status;
    std::string head;
    std::string body;
    std::string whole;
};

Framed frame(HttpReplyParser& parser, bool closes) {
    if (closes) {
        parser.finishAtClose();
    }
    Framed framed{parser.state(), parser.status(), parser.head(), {}, {}};
    check((framed.state == HttpReplyParser::State::Failed) == !parser.reason().empty());
    if (framed.state == HttpReplyParser::State::Complete) {
        framed.whole = parser.status() == 200 ? std::string() : parser.takeWholeReply();
        framed.body = parser.takeBody();
        check(framed.head.size() >= 4 &&
              framed.head.compare(framed.head.size() - 4, 4, "\r\n\r\n") == 0);
        check(framed.head.rfind("HTTP/1.", 0) == 0);
        check(framed.status >= 200 && framed.status <= 999);  // interim replies are skipped
        check(framed.body.size() <= kMaxBody);
    }
    return framed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool closes = (data[0] & 1) != 0;
    std::uint32_t seed = data[0] >> 1;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    HttpReplyParser whole(kMaxBody);
    whole.feed(reply, length);
    const Framed once = frame(whole, closes);

    HttpReplyParser pieces(kMaxBody);
    for (std::size_t at = 0; at < length;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = 1 + (seed >> 16) % 17;  // 1 to 17 bytes, often 1
        const std::size_t take = piece < length - at ? piece : length - at;
        pieces.feed(reply + at, take);
        at += take;
    }
    const Framed split = frame(pieces, closes);

    check(once.state == split.state);
    check(once.status == split.status);
    check(once.body == split.body);
    check(once.whole == split.whole);
    return 0;
}

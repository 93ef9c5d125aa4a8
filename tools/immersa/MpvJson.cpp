// mpv's lines through nlohmann-json's parser, with a callback that bounds the depth and gives the
// bytes that are not UTF-8 back to the strings.
#include "MpvJson.h"

#include "Utf8.h"

namespace immersa::tool {

namespace {

// mpv passes a byte that is not part of valid UTF-8 (a file name in another encoding) into its
// JSON as it is, and says in its manual that a client should replace such bytes before parsing.
// Each byte B of them becomes the private-use character U+10FF00 + B, written F4 8F (BE or BF)
// (80 to BF), and every such character in a string read becomes B again. A real character of that
// range in the line (U+10FF80 to U+10FFFF) goes in byte by byte too, so that it comes back whole.
// mpv writes no character above U+001F as a \u escape, so no escape is taken for a stand-in.
constexpr unsigned char kStandInLead = 0xF4;
constexpr unsigned char kStandInSecond = 0x8F;

bool isStandInAt(std::string_view text, std::size_t at) {
    return at + 3 < text.size() && static_cast<unsigned char>(text[at]) == kStandInLead &&
           static_cast<unsigned char>(text[at + 1]) == kStandInSecond &&
           (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE &&
           (static_cast<unsigned char>(text[at + 3]) & 0xC0) == 0x80;
}

// The length of the UTF-8 character at text[at] that can be taken as it is, or 0 when its bytes
// need stand-ins.
std::size_t keptLength(std::string_view text, std::size_t at) {
    const std::size_t length = utf8SequenceLength(text, at);
    return length == 4 && isStandInAt(text, at) ? 0 : length;
}

void appendStandIn(std::string& out, unsigned char byte) {
    out += static_cast<char>(kStandInLead);
    out += static_cast<char>(kStandInSecond);
    out += static_cast<char>(0xBE | ((byte >> 6) & 1));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

// line from the first byte that needs a stand-in on, with them: the text nlohmann-json reads.
std::string withStandIns(std::string_view line, std::size_t first) {
    std::string out(line.substr(0, first));
    out.reserve(line.size() + 16);
    for (std::size_t i = first; i < line.size();) {
        const std::size_t length = keptLength(line, i);
        if (length == 0) {
            appendStandIn(out, static_cast<unsigned char>(line[i]));
            ++i;
        } else {
            out.append(line.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::size_t firstNeedingStandIn(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        if (static_cast<unsigned char>(line[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = keptLength(line, i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

void restoreBytes(std::string& text) {
    const char lead[] = {static_cast<char>(kStandInLead), static_cast<char>(kStandInSecond)};
    std::size_t at = text.find(lead, 0, 2);
    if (at == std::string::npos) {
        return;
    }
    std::string out(text, 0, at);
    while (at < text.size()) {
        if (isStandInAt(text, at)) {
            const auto third = static_cast<unsigned char>(text[at + 2]);
            const auto fourth = static_cast<unsigned char>(text[at + 3]);
            out += static_cast<char>((third == 0xBF ? 0xC0 : 0x80) | (fourth & 0x3F));
            at += 4;
        } else {
            out += text[at++];
        }
    }
    text = std::move(out);
}

}  // namespace

Json readMpvLine(std::string_view line) {
    const std::size_t first = firstNeedingStandIn(line);
    const std::string rewritten = first == std::string_view::npos ? "" : withStandIns(line, first);
    const std::string_view text = first == std::string_view::npos ? line : rewritten;
    bool tooDeep = false;
    // The parser keeps its own stack of open containers rather than recursing; what lies deeper
    // than the bound is dropped while it reads on, and the whole line refused after.
    const Json::parser_callback_t check = [&tooDeep](int depth, Json::parse_event_t event,
                                                     Json& parsed) {
        if (event == Json::parse_event_t::object_start ||
            event == Json::parse_event_t::array_start) {
            if (depth >= kMaxMpvJsonDepth) {
                tooDeep = true;
                return false;
            }
        } else if (event == Json::parse_event_t::value && parsed.is_string()) {
            restoreBytes(parsed.get_ref<std::string&>());
        }
        return true;
    };
    Json value = Json::parse(text.data(), text.data() + text.size(), check, false);
    return tooDeep ? Json(Json::value_t::discarded) : value;
}

const Json& member(const Json& value, std::string_view name) {
    static const Json none;
    if (!value.is_object()) {
        return none;
    }
    const auto found = value.find(name);
    return found == value.end() ? none : *found;
}

const std::string& textOf(const Json& value) {
    static const std::string none;
    return value.is_string() ? value.get_ref<const std::string&>() : none;
}

}  // namespace immersa::tool

// Players' JSON through nlohmann-json's parser, into a builder of ours that bounds the depth and
// gives the bytes that are not UTF-8 back to the strings.
#include "players/PlayerJson.h"

#include "text/Utf8.h"

#include <vector>

namespace immersa::tool {

namespace {

// mpv passes a byte that is not part of valid UTF-8 (a file name in another encoding) into its
// JSON as it is, and says in its manual that a client should replace such bytes before parsing.
// Each byte B of them becomes the private-use character U+10FF00 + B, written F4 8F (BE or BF)
// (80 to BF), and every such character in a string read becomes B again. A real character of that
// range in the line (U+10FF80 to U+10FFFF) goes in byte by byte too, so that it comes back whole.
// A \u escape of a character of that range, which mpv never writes, reads as the stand-in it
// looks like.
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

// Builds the value from the parser's events, as nlohmann-json's own builder does, but refuses a
// container deeper than the bound at once (false stops the parser) and gives strings and member
// names their bytes back. Pointers to the open containers stay valid: only the innermost one grows.
class BoundedBuilder {
  public:
    explicit BoundedBuilder(Json& root) : root_(root) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return add(value); }
    bool string(Json::string_t& value) {
        restoreBytes(value);
        return add(std::move(value));
    }
    bool binary(Json::binary_t&) { return false; }  // not in JSON text
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(Json::string_t& name) {
        restoreBytes(name);
        member_ = &(*open_.back())[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  private:
    // Puts value where the text has it: the root, the next item of the innermost array, or the
    // member of the innermost object whose name came last.
    Json* place(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& innermost = *open_.back();
        if (innermost.is_array()) {
            innermost.push_back(std::move(value));
            return &innermost.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    template <typename Value>
    bool add(Value&& value) {
        place(Json(std::forward<Value>(value)));
        return true;
    }
    bool open(Json&& container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxPlayerJsonDepth)) {
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
};

}  // namespace

Json readPlayerJson(std::string_view line) {
    const std::size_t first = firstNeedingStandIn(line);
    const std::string rewritten = first == std::string_view::npos ? "" : withStandIns(line, first);
    const std::string_view text = first == std::string_view::npos ? line : rewritten;
    Json value;
    BoundedBuilder builder(value);
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        return Json(Json::value_t::discarded);
    }
    return value;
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

double numberOf(const Json& value, double otherwise) {
    return value.is_number() ? value.get<double>() : otherwise;
}

}  // namespace immersa::tool

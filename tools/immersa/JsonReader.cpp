// A small recursive-descent JSON reader: strict about the grammar (RFC 8259), bounded in depth.
#include "JsonReader.h"

#include "NumberText.h"

namespace immersa::tool {

namespace {

constexpr int kMaxDepth = 64;

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::string parseDocument(JsonValue& value) {
        JsonValue result;
        skipSpace();
        if (!parseValue(result, 0)) {
            return problem_;
        }
        skipSpace();
        if (position_ != text_.size()) {
            return unexpected();
        }
        value = std::move(result);
        return "";
    }

  private:
    bool parseValue(JsonValue& value, int depth) {
        if (depth > kMaxDepth) {
            return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        if (position_ >= text_.size()) {
            return fail("unexpected end");
        }
        switch (text_[position_]) {
            case '{':
                return parseObject(value, depth);
            case '[':
                return parseArray(value, depth);
            case '"':
                value.type = JsonValue::Type::String;
                return parseString(value.text);
            case 't':
                value.type = JsonValue::Type::Boolean;
                value.boolean = true;
                return expectWord("true");
            case 'f':
                value.type = JsonValue::Type::Boolean;
                return expectWord("false");
            case 'n':
                value.type = JsonValue::Type::Null;
                return expectWord("null");
            default:
                return parseNumber(value);
        }
    }

    bool parseObject(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Object;
        ++position_;
        skipSpace();
        if (consume('}')) {
            return true;
        }
        while (true) {
            skipSpace();
            std::string name;
            if (position_ >= text_.size() || text_[position_] != '"') {
                return fail(position_ >= text_.size() ? "unexpected end" : unexpected());
            }
            if (!parseString(name)) {
                return false;
            }
            skipSpace();
            if (!consume(':')) {
                return fail(unexpected());
            }
            skipSpace();
            JsonValue member;
            if (!parseValue(member, depth + 1)) {
                return false;
            }
            value.members[name] = std::move(member);
            skipSpace();
            if (consume('}')) {
                return true;
            }
            if (!consume(',')) {
                return fail(unexpected());
            }
        }
    }

    bool parseArray(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Array;
        ++position_;
        skipSpace();
        if (consume(']')) {
            return true;
        }
        while (true) {
            skipSpace();
            JsonValue item;
            if (!parseValue(item, depth + 1)) {
                return false;
            }
            value.items.push_back(std::move(item));
            skipSpace();
            if (consume(']')) {
                return true;
            }
            if (!consume(',')) {
                return fail(unexpected());
            }
        }
    }

    bool parseString(std::string& out) {
        ++position_;  // the opening quote
        while (position_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[position_++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return fail("control character in a string at byte " +
                            std::to_string(position_ - 1));
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (position_ >= text_.size()) {
                break;
            }
            const char escape = text_[position_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!parseUnicodeEscape(out)) {
                        return false;
                    }
                    break;
                default:
                    return fail("unknown escape \\" + std::string(1, escape));
            }
        }
        return fail("unexpected end in a string");
    }

    // After "\u": four hex digits, a surrogate pair taken together; written out as UTF-8.
    bool parseUnicodeEscape(std::string& out) {
        unsigned long code = 0;
        if (!readHex4(code)) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned long low = 0;
            if (text_.substr(position_, 2) != "\\u") {
                return fail("lone surrogate in a string");
            }
            position_ += 2;
            if (!readHex4(low)) {
                return false;
            }
            if (low < 0xDC00 || low > 0xDFFF) {
                return fail("lone surrogate in a string");
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return fail("lone surrogate in a string");
        }
        appendUtf8(out, code);
        return true;
    }

    bool readHex4(unsigned long& code) {
        if (position_ + 4 > text_.size()) {
            return fail("unexpected end in a \\u escape");
        }
        for (int i = 0; i < 4; ++i) {
            const char c = text_[position_++];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                return fail("bad \\u escape");
            }
            code = code * 16 + static_cast<unsigned long>(digit);
        }
        return true;
    }

    static void appendUtf8(std::string& out, unsigned long code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The grammar's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool parseNumber(JsonValue& value) {
        const std::size_t start = position_;
        consume('-');
        if (!consume('0') && !digits()) {
            position_ = start;
            return fail(unexpected());
        }
        if (consume('.') && !digits()) {
            return fail("bad number at byte " + std::to_string(start));
        }
        if (consume('e') || consume('E')) {
            if (!consume('+')) {
                consume('-');
            }
            if (!digits()) {
                return fail("bad number at byte " + std::to_string(start));
            }
        }
        double number = 0.0;
        if (!readDecimal(text_.substr(start, position_ - start), number)) {
            return fail("number out of range at byte " + std::to_string(start));
        }
        value.type = JsonValue::Type::Number;
        value.number = number;
        return true;
    }

    bool digits() {
        const std::size_t start = position_;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            ++position_;
        }
        return position_ > start;
    }

    bool expectWord(std::string_view word) {
        if (text_.substr(position_, word.size()) != word) {
            return fail(unexpected());
        }
        position_ += word.size();
        return true;
    }

    bool consume(char c) {
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                            text_[position_] == '\n' || text_[position_] == '\r')) {
            ++position_;
        }
    }

    std::string unexpected() const {
        if (position_ >= text_.size()) {
            return "unexpected end";
        }
        const unsigned char c = static_cast<unsigned char>(text_[position_]);
        const std::string shown = c >= 0x20 && c < 0x7F
                                      ? "'" + std::string(1, static_cast<char>(c)) + "'"
                                      : "byte " + std::to_string(c);
        return "unexpected " + shown + " at byte " + std::to_string(position_);
    }

    bool fail(const std::string& problem) {
        if (problem_.empty()) {
            problem_ = problem;
        }
        return false;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::string problem_;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
    static const JsonValue none;
    const auto found = members.find(name);
    return found == members.end() ? none : found->second;
}

std::string readJson(std::string_view text, JsonValue& value) {
    return JsonParser(text).parseDocument(value);
}

}  // namespace immersa::tool

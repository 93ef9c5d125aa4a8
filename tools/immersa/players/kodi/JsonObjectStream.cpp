// Object boundaries in a stream of JSON objects: depth, strings and escapes.
#include "players/kodi/JsonObjectStream.h"

namespace immersa::tool {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool JsonObjectStream::holdsPart() const {
    for (char c : buffer_) {
        if (!isSpace(c)) {
            return true;
        }
    }
    return false;
}

bool JsonObjectStream::next(std::string& object) {
    if (broken_) {
        return false;
    }
    if (scanned_ == 0) {
        std::size_t start = 0;
        while (start < buffer_.size() && isSpace(buffer_[start])) {
            ++start;
        }
        buffer_.erase(0, start);
        if (buffer_.empty()) {
            return false;
        }
        if (buffer_[0] != '{') {
            broken_ = true;
            return false;
        }
    }
    for (; scanned_ < buffer_.size(); ++scanned_) {
        const char c = buffer_[scanned_];
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
            continue;
        }
        if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if ((c == '}' || c == ']') && --depth_ == 0) {
            object = buffer_.substr(0, scanned_ + 1);
            buffer_.erase(0, scanned_ + 1);
            scanned_ = 0;
            return true;
        }
    }
    if (buffer_.size() > kMaxObjectBytes || depth_ < 0) {
        broken_ = true;
    }
    return false;
}

}  // namespace immersa::tool

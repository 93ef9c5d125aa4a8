// Text from a patch file or the environment inside the driver's one-line messages: control
// characters are shown escaped, so that a name can neither break the line nor drive the terminal.
#ifndef ROOM_MESSAGETEXT_H
#define ROOM_MESSAGETEXT_H

#include <string>

namespace room {

// text with the C0 controls, DEL and the C1 controls (U+0080 to U+009F, which some terminals obey
// too) written as \n, \t, \r, \xHH or \u00HH; every other byte as it is (a backslash too: it
// separates the parts of a Windows path).
inline std::string escaped(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            out += {'\\', 'u', '0', '0', digits[next >> 4], digits[next & 15]};
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// escaped(text) in double quotes, with the quotes inside it escaped.
inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : escaped(text)) {
        out += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    return out + "\"";
}

}  // namespace room

#endif

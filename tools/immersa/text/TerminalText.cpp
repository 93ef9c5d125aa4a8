// Escaping for the terminal, on the UTF-8 check of the other text writers.
#include "text/TerminalText.h"

#include "text/Utf8.h"

namespace immersa::tool {

namespace {

void appendHexEscape(std::string& out, unsigned char byte) {
    const char* const digits = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

}  // namespace

std::string terminalText(std::string_view text, std::string_view alsoEscaped) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        // C1 controls in UTF-8: 0xC2 then 0x80 to 0x9F; a terminal may act on them like ESC [
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c < 0x20 || c == 0x7F || c1) {
            for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k) {
                appendHexEscape(out, static_cast<unsigned char>(text[i + k]));
            }
            i += c1 ? 2 : 1;
            continue;
        }
        if (length == 1 && alsoEscaped.find(static_cast<char>(c)) != std::string_view::npos) {
            out += '\\';
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void writeLine(std::ostream& stream, const std::string& line) {
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream.flush();
}

}  // namespace immersa::tool

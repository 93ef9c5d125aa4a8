// UTF-8 checking for the tool's text output (JSON strings, SVG text), which must stay valid
// whatever bytes a description or a file name holds.
#ifndef IMMERSA_TOOLS_UTF8_H
#define IMMERSA_TOOLS_UTF8_H

#include <cstddef>
#include <string_view>

namespace immersa::tool {

// Length (1 to 4) of the valid UTF-8 sequence starting at text[at], or 0 when none starts there:
// a stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF, or a
// sequence cut short by the end of text. at must be less than text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace immersa::tool

#endif

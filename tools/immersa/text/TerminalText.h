// Text from outside the tool (a path mpv plays, a description's attribute) made harmless to print
// on a terminal: a file name can hold escape sequences that retitle the window, recolour it or
// forge a line of its own.
#ifndef IMMERSA_TOOLS_TERMINALTEXT_H
#define IMMERSA_TOOLS_TERMINALTEXT_H

#include <ostream>
#include <string>
#include <string_view>

namespace immersa::tool {

// text with every control byte (below 0x20, DEL, and the C1 controls U+0080 to U+009F) and every
// byte that is not part of valid UTF-8 written as \xNN, and each character of alsoEscaped
// preceded by a backslash; valid printable UTF-8 stays as it is.
std::string terminalText(std::string_view text, std::string_view alsoEscaped = {});

// Writes line to stream in one piece and flushes it: a plug-in thread writing to the same console
// can put its own line before or after it, never into its middle.
void writeLine(std::ostream& stream, const std::string& line);

}  // namespace immersa::tool

#endif

// What the tool needs to know about its output streams.
#ifndef IMMERSA_TOOLS_PLATFORM_TERMINAL_H
#define IMMERSA_TOOLS_PLATFORM_TERMINAL_H

namespace immersa::tool {

// Whether standard output is a terminal (a progress line makes sense there, not in a file).
bool standardOutputIsTerminal();

}  // namespace immersa::tool

#endif

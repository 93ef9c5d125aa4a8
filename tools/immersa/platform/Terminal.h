// What the tool needs to know about its output streams.
#ifndef IMMERSA_TOOLS_PLATFORM_TERMINAL_H
#define IMMERSA_TOOLS_PLATFORM_TERMINAL_H

namespace immersa::tool {

// Whether standard output is a terminal (a progress line makes sense there, not in a file).
bool standardOutputIsTerminal();

// Whether standard output has gone for good: the reader of its pipe has closed it (`| head -1`, a
// pager's q) or its terminal has hung up. Looks without writing; false on systems that cannot
// tell without a write (Windows), where the next failed write tells instead.
bool standardOutputClosed();

}  // namespace immersa::tool

#endif

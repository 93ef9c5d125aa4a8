// Progress and problem lines on standard output, as the plug-in loader and the download print
// them: one line, text and line end in one write call and flushed at once, so that lines from the
// host thread and the drivers' threads reach a pipe whole and in order.
#ifndef IMMERSA_PLATFORM_CONSOLELINE_H
#define IMMERSA_PLATFORM_CONSOLELINE_H

#include <cstdio>
#include <string>

namespace immersa::platform {

// Another thread's stdio call cannot land inside the line: the stream is locked for the whole
// of one fwrite.
inline void printLine(const std::string& line) {
    std::string whole;
    whole.reserve(line.size() + 1);
    whole += line;
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

}  // namespace immersa::platform

#endif

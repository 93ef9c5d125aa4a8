// Progress and problem lines on standard output, as the plug-in loader and the download print
// them: one line, flushed at once, so that lines from the host thread and the drivers' threads
// reach a pipe whole and in order.
#ifndef IMMERSA_PLATFORM_CONSOLELINE_H
#define IMMERSA_PLATFORM_CONSOLELINE_H

#include <cstdio>
#include <string>

namespace immersa::platform {

inline void printLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace immersa::platform

#endif

// Where the test drivers write down every call they receive, one line per call, so that a test
// can check exactly what reached which driver and in what order — even after the library has
// destroyed the drivers and unloaded their modules. The file is named by the environment variable
// IMMERSA_PROBE_JOURNAL; without it the drivers write nothing.
#ifndef IMMERSA_TESTS_SUPPORT_DRIVERS_PROBEJOURNAL_H
#define IMMERSA_TESTS_SUPPORT_DRIVERS_PROBEJOURNAL_H

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

inline void writeProbeJournal(const std::string& line) {
    const char* path = std::getenv("IMMERSA_PROBE_JOURNAL");
    if (path == nullptr) {
        return;
    }
    // One line at a time: appending is atomic on Linux, but on Windows the C runtime seeks to the
    // end and then writes, so two threads of a driver would overwrite each other's lines.
    static std::mutex journalMutex;
    std::lock_guard<std::mutex> lock(journalMutex);
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// 1.2, 10, -0.1: times as the journal writes them
inline std::string probeNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

#endif

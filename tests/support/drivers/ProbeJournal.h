// Where the test drivers write down every call they receive, one line per call, so that a test
// can check exactly what reached which driver and in what order — even after the library has
// destroyed the drivers and unloaded their modules. The file is named by the environment variable
// IMMERSA_PROBE_JOURNAL; without it the drivers write nothing.
#ifndef IMMERSA_TESTS_SUPPORT_DRIVERS_PROBEJOURNAL_H
#define IMMERSA_TESTS_SUPPORT_DRIVERS_PROBEJOURNAL_H

#include <cstdio>
#include <cstdlib>
#include <string>

// Appends text to the file at path in one write that no other writer can split or overwrite,
// whichever driver, thread or process it comes from (posix/ and win32/JournalFile.cpp).
void appendToJournal(const char* path, const std::string& text);

inline void writeProbeJournal(const std::string& line) {
    const char* path = std::getenv("IMMERSA_PROBE_JOURNAL");
    if (path == nullptr) {
        return;
    }
    appendToJournal(path, line + "\n");
}

// 1.2, 10, -0.1: times as the journal writes them
inline std::string probeNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

#endif

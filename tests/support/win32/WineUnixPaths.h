// Wine's mapping between Windows paths and the Unix paths of the machine it runs on, for test
// helpers that start Linux programs from a Windows test program.
#ifndef IMMERSA_TESTS_SUPPORT_WIN32_WINEUNIXPATHS_H
#define IMMERSA_TESTS_SUPPORT_WIN32_WINEUNIXPATHS_H

#include <string>

namespace immersa::test {

// True when the program runs under Wine (kernel32 has Wine's path functions).
bool runsUnderWine();

// The Unix path of a Windows path; the path itself when not under Wine or not mapped.
std::string unixPathOf(const std::string& windowsPath);

// The Windows path of a Unix path; empty when not under Wine.
std::string windowsPathOf(const std::string& unixPath);

// text (UTF-8) as UTF-16, for the system's calls.
std::wstring wideText(const std::string& text);

}  // namespace immersa::test

#endif

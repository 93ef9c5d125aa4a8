// Linux helper programs (Python servers, openssl, nginx) for test programs under Wine, through
// servers/wine_bridge.py, and Windows programs as child processes.
#ifndef IMMERSA_TESTS_SUPPORT_WIN32_WINEBRIDGE_H
#define IMMERSA_TESTS_SUPPORT_WIN32_WINEBRIDGE_H

#include <string>
#include <vector>

namespace immersa::test {

// The command line that gives a program exactly argv (the Windows quoting rules).
std::wstring commandLineOf(const std::vector<std::string>& argv);

// Starts wine_bridge.py with arguments; returns at once (Wine gives no handle to a Linux process).
// Throws when it cannot be started.
void startBridge(const std::vector<std::string>& arguments);

// Waits up to seconds for the file at path to exist; false when it does not come.
bool waitForFile(const std::string& path, int seconds);

}  // namespace immersa::test

#endif

// Platform service: telling the user about a problem that needs their attention.
#ifndef IMMERSA_PLATFORM_MESSAGEBOX_H
#define IMMERSA_PLATFORM_MESSAGEBOX_H

#include <string>

namespace immersa::platform {

// Shows text under caption. Where there is no desktop to show a box on (Linux), writes one line
// "caption: text" to standard error and returns at once. On Windows a modal box waits for its OK,
// unless the environment variable IMMERSA_UNATTENDED is set (not empty, not "0"): then the same
// line as on Linux.
void showMessageBox(const std::string& caption, const std::string& text);

}  // namespace immersa::platform

#endif

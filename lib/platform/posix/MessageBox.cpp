// Message boxes as one line on standard error: a library must not stop its host's thread waiting
// for a click.
#include "platform/MessageBox.h"

#include <cstdio>

namespace immersa::platform {

void showMessageBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace immersa::platform

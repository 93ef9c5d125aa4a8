// Message boxes through MessageBoxW: modal, no owner window, an OK button. Unattended runs (CI,
// services, tests) set IMMERSA_UNATTENDED and get the one standard-error line instead, so that no
// box waits for a click nobody makes.
#include "platform/MessageBox.h"

#include "platform/Environment.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdio>

namespace immersa::platform {

namespace {

bool unattended() {
    std::string value;
    return environmentVariable("IMMERSA_UNATTENDED", value) && !value.empty() && value != "0";
}

}  // namespace

void showMessageBox(const std::string& caption, const std::string& text) {
    if (unattended()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    MessageBoxW(nullptr, toWide(text).c_str(), toWide(caption).c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace immersa::platform

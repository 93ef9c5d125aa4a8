// The immersa tool run as a separate process, the way users run it, for the tests of its
// commands that share this folder's newer suites.
#ifndef IMMERSA_TESTS_TOOLS_TOOLRUN_H
#define IMMERSA_TESTS_TOOLS_TOOLRUN_H

#include "support/ProcessRun.h"

#include <string>
#include <vector>

namespace immersa::test {

// `immersa ARGS...`, the tool of this build.
inline ProcessResult runImmersa(std::vector<std::string> args) {
    args.insert(args.begin(), IMMERSA_TOOL_PATH);
    return runProcess(args);
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace immersa::test

#endif

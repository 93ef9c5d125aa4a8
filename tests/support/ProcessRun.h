// Runs a program as a separate process, as a user would from the shell, and collects what it
// printed and how it ended.
#ifndef IMMERSA_TESTS_SUPPORT_PROCESSRUN_H
#define IMMERSA_TESTS_SUPPORT_PROCESSRUN_H

#include <string>
#include <vector>

namespace immersa::test {

struct ProcessResult {
    int exitStatus = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// In a child process after fork: replaces it with the program argv[0] (looked up on PATH), or ends
// it with status 127 when that cannot be started.
[[noreturn]] void execProgram(const std::vector<std::string>& argv);

// argv[0] is the program's path. input is written to its standard input, which is then closed.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace immersa::test

#endif

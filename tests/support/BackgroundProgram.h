// A program a test starts and lets run while it does other things (drives mpv, reads the drivers'
// journal), then waits for: `immersa follow` beside a test's own mpv.
#ifndef IMMERSA_TESTS_SUPPORT_BACKGROUNDPROGRAM_H
#define IMMERSA_TESTS_SUPPORT_BACKGROUNDPROGRAM_H

#include "ProcessRun.h"
#include "TempDirectory.h"

#include <string>
#include <vector>

namespace immersa::test {

class BackgroundProgram {
  public:
    // Starts argv (argv[0] looked up on PATH) with standard input from nothing and its output
    // collected in files.
    explicit BackgroundProgram(const std::vector<std::string>& argv);
    // Kills the program if it still runs.
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Asks it to end, as a service manager does (SIGTERM).
    void requestStop();
    // What it has written to standard output so far.
    std::string outputSoFar() const;
    // Waits at most timeoutMs for it to end; kills it when it has not (exitStatus then -1) and
    // returns what it printed.
    ProcessResult finish(int timeoutMs);

  private:
    TempDirectory dir_;
    int pid_ = -1;
};

}  // namespace immersa::test

#endif

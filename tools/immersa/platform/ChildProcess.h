// A program the tool starts and owns: mpv for `immersa watch`, ffmpeg as the second decoder of
// automatic colour. Its standard input reads nothing; its output goes where the caller says.
#ifndef IMMERSA_TOOLS_PLATFORM_CHILDPROCESS_H
#define IMMERSA_TOOLS_PLATFORM_CHILDPROCESS_H

#include "WaitHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa::tool::platform {

enum class ChildStream {
    Inherit,  // the tool's own stream
    Discard,  // nowhere
    Pipe,     // standard output only: a pipe the tool reads with readOutput
};

class ChildProcess {
  public:
    // Starts argv[0], looked up on PATH like a shell does, with argv as its arguments. Null when
    // it cannot be started, with notFound true when there is no such program and problem set to
    // the system's reason either way.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                               ChildStream output, ChildStream errors,
                                               bool& notFound, std::string& problem);
    // Kills the process if it still runs and collects it: never leaves one behind, never waits
    // on a process that could go on running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads what the process has written to its output pipe, without waiting (ChildStream::Pipe
    // only; otherwise kReadEnded).
    ReadCount readOutput(char* buffer, std::size_t capacity);
    WaitHandle outputWaitHandle() const { return output_; }

    // Waits at most timeoutMs for the process to end. True, with its exit status (-1 when a
    // signal ended it), once it has ended.
    bool waitForExit(int timeoutMs, int& exitStatus);
    // Asks the process to end (SIGTERM; on Windows it is ended at once).
    void requestStop();

  private:
    ChildProcess() = default;

    std::intptr_t process_ = -1;
    WaitHandle output_ = -1;
    bool exited_ = false;
    int exitStatus_ = -1;
};

}  // namespace immersa::tool::platform

#endif

// Background programs: fork and exec, output to files, a bounded wait.
#include "BackgroundProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace immersa::test {

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv) {
    const std::string out = dir_.path() + "/out";
    const std::string err = dir_.path() + "/err";
    // opened here, so that the files exist as soon as the program does
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = in < 0 || outFd < 0 || errFd < 0 ? -1 : fork();
    if (child == 0) {
        dup2(in, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execProgram(argv);
    }
    for (const int fd : {in, outFd, errFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (child < 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    pid_ = child;
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void BackgroundProgram::requestStop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
    }
}

std::string BackgroundProgram::outputSoFar() const {
    return readFileBytes(dir_.path() + "/out");
}

ProcessResult BackgroundProgram::finish(int timeoutMs) {
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool ended = false;
    while (pid_ > 0 && !ended) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended = true;
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ended = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    pid_ = -1;
    result.out = readFileBytes(dir_.path() + "/out");
    result.err = readFileBytes(dir_.path() + "/err");
    return result;
}

}  // namespace immersa::test

// Child processes on POSIX: posix_spawnp with the standard streams set up by file actions, the
// output pipe read without blocking, collection with waitpid.
#include "../ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace immersa::tool::platform {

namespace {

// Sets up descriptor target of the child: from the tool (nothing to do), to /dev/null, or to the
// write end of the output pipe.
void redirect(posix_spawn_file_actions_t& actions, ChildStream stream, int target, int pipeEnd) {
    if (stream == ChildStream::Discard) {
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    } else if (stream == ChildStream::Pipe && pipeEnd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnd, target);
    }
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  ChildStream output, ChildStream errors,
                                                  bool& notFound, std::string& problem) {
    notFound = false;
    if (argv.empty()) {
        problem = "no program given";
        return nullptr;
    }
    int pipeEnds[2] = {-1, -1};
    if (output == ChildStream::Pipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        problem = std::string("cannot create a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    redirect(actions, output, STDOUT_FILENO, pipeEnds[1]);
    redirect(actions, errors == ChildStream::Pipe ? ChildStream::Inherit : errors, STDERR_FILENO,
             -1);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // An ignored SIGPIPE would be inherited across exec: the tool ignores it while it runs, the
    // programs it starts get it as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failure = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
    }
    if (failure != 0) {
        if (pipeEnds[0] >= 0) {
            close(pipeEnds[0]);
        }
        notFound = failure == ENOENT;
        problem = std::strerror(failure);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->process_ = pid;
    if (pipeEnds[0] >= 0) {
        fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
        child->output_ = pipeEnds[0];
    }
    return child;
}

ChildProcess::~ChildProcess() {
    if (output_ >= 0) {
        close(static_cast<int>(output_));
    }
    if (!exited_) {
        kill(static_cast<pid_t>(process_), SIGKILL);
        int status = 0;
        while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
        }
    }
}

ReadCount ChildProcess::readOutput(char* buffer, std::size_t capacity) {
    if (output_ < 0) {
        return kReadEnded;
    }
    while (true) {
        const ssize_t n = read(static_cast<int>(output_), buffer, capacity);
        if (n > 0) {
            return n;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && errno == EAGAIN ? 0 : kReadEnded;
    }
}

bool ChildProcess::waitForExit(int timeoutMs, int& exitStatus) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited_) {
        int status = 0;
        const pid_t done = waitpid(static_cast<pid_t>(process_), &status, WNOHANG);
        if (done == static_cast<pid_t>(process_)) {
            exited_ = true;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (done < 0 && errno != EINTR) {
            exited_ = true;  // not ours to collect any more
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        } else {
            // waitpid cannot wait with a time limit; a child's end is not worth a signal handler
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    exitStatus = exitStatus_;
    return true;
}

void ChildProcess::requestStop() {
    if (!exited_) {
        kill(static_cast<pid_t>(process_), SIGTERM);
    }
}

}  // namespace immersa::tool::platform

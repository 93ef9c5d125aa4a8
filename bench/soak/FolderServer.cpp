// Starting, reading the port of and stopping the Python server child.
#include "FolderServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

FolderServer::FolderServer(const std::string& script, const std::string& folder) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("cannot create a pipe for the server");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("cannot start the server");
    }
    if (pid_ == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execlp("python3", "python3", script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::FILE* lines = fdopen(output[0], "r");
    char line[64] = {};
    const bool answered = lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr;
    if (lines != nullptr) {
        std::fclose(lines);
    }
    port_ = answered ? std::atoi(line) : 0;
    if (port_ <= 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the server " + script + " did not report its port");
    }
}

FolderServer::~FolderServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string FolderServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

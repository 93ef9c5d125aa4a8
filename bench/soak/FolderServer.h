// The soak's web server: Python's static-file server over a folder, a child process on 127.0.0.1
// at a free port, stopped when this object goes. (Bench programs are Linux tooling; the child is
// started with the POSIX calls directly.)
#ifndef IMMERSA_BENCH_SOAK_FOLDERSERVER_H
#define IMMERSA_BENCH_SOAK_FOLDERSERVER_H

#include <string>

#include <sys/types.h>

class FolderServer {
  public:
    // Starts script (which prints its port on its first line of output) over folder. Throws
    // std::runtime_error with the reason when it does not start.
    FolderServer(const std::string& script, const std::string& folder);
    ~FolderServer();
    FolderServer(const FolderServer&) = delete;
    FolderServer& operator=(const FolderServer&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string origin() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

#endif

// A private X server (Xvfb) for one test: started on a free display, stopped at the end.
#ifndef IMMERSA_TESTS_SUPPORT_XVFBSERVER_H
#define IMMERSA_TESTS_SUPPORT_XVFBSERVER_H

#include <string>

#include <sys/types.h>

namespace immersa::test {

class XvfbServer {
  public:
    // Starts Xvfb (24-bit colour, no TCP) and waits until it accepts clients. Throws when it
    // cannot be started.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display name, for example ":93".
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace immersa::test

#endif

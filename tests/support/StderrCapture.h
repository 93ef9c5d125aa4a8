// Captures everything written to the process's standard error (C stdio and iostreams alike)
// while it lives, so that tests can check the exact messages of the code under test.
#ifndef IMMERSA_TESTS_SUPPORT_STDERRCAPTURE_H
#define IMMERSA_TESTS_SUPPORT_STDERRCAPTURE_H

#include <string>

namespace immersa::test {

class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Stops capturing (if still capturing) and returns what was written.
    std::string text();

  private:
    void stop();

    int savedDescriptor_ = -1;
    int captureDescriptor_ = -1;
    std::string captured_;
};

}  // namespace immersa::test

#endif

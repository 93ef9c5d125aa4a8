// Captures everything the process writes to one of its standard streams (C stdio and iostreams
// alike) while it lives, so that tests can check the exact lines of the code under test.
#ifndef IMMERSA_TESTS_SUPPORT_OUTPUTCAPTURE_H
#define IMMERSA_TESTS_SUPPORT_OUTPUTCAPTURE_H

#include <string>

namespace immersa::test {

class OutputCapture {
  public:
    // descriptor: 1 for standard output, 2 for standard error
    explicit OutputCapture(int descriptor);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Stops capturing (if still capturing) and returns what was written.
    std::string text();

  private:
    void stop();

    int descriptor_;
    int savedDescriptor_ = -1;
    int captureDescriptor_ = -1;
    std::string captured_;
};

class StdoutCapture : public OutputCapture {
  public:
    StdoutCapture() : OutputCapture(1) {}
};

class StderrCapture : public OutputCapture {
  public:
    StderrCapture() : OutputCapture(2) {}
};

}  // namespace immersa::test

#endif

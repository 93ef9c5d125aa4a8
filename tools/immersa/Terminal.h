// What the tool needs to know about its output streams.
#ifndef IMMERSA_TOOLS_TERMINAL_H
#define IMMERSA_TOOLS_TERMINAL_H

namespace immersa::tool {

// Whether standard output is a terminal (a progress line makes sense there, not in a file).
bool standardOutputIsTerminal();

// Runs the readers' messages into nothing while it lives (for a second, silent read).
class SilencedStandardError {
  public:
    SilencedStandardError();
    ~SilencedStandardError();
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

  private:
    int saved_;
};

}  // namespace immersa::tool

#endif

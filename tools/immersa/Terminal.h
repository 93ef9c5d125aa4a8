// What the tool needs to know about its output streams.
#ifndef IMMERSA_TOOLS_TERMINAL_H
#define IMMERSA_TOOLS_TERMINAL_H

namespace immersa::tool {

// Whether standard output is a terminal (a progress line makes sense there, not in a file).
bool standardOutputIsTerminal();

// Runs one standard stream (1 output, 2 error) into nothing while it lives, for a second, silent
// read of what the facade has already read and reported on.
class SilencedStream {
  public:
    explicit SilencedStream(int descriptor);
    ~SilencedStream();
    SilencedStream(const SilencedStream&) = delete;
    SilencedStream& operator=(const SilencedStream&) = delete;

  private:
    int descriptor_;
    int saved_;
};

}  // namespace immersa::tool

#endif

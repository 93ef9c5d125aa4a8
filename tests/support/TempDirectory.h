// A fresh directory under /tmp for one test, removed with everything in it at the end.
#ifndef IMMERSA_TESTS_SUPPORT_TEMPDIRECTORY_H
#define IMMERSA_TESTS_SUPPORT_TEMPDIRECTORY_H

#include <string>

namespace immersa::test {

class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return path_; }

    // Writes bytes (exactly, no line-end translation) to name inside the directory; returns the
    // file's full path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

// The whole content of a file, or throws.
std::string readFileBytes(const std::string& path);

}  // namespace immersa::test

#endif

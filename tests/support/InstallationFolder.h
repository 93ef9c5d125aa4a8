// Test scaffolding for the plug-in loader: a temporary installation folder ("plugins.csv" and a
// "plugins" folder with test drivers copied in), the environment and working directory pointing at
// it, and the journal the test drivers write.
#ifndef IMMERSA_TESTS_SUPPORT_INSTALLATIONFOLDER_H
#define IMMERSA_TESTS_SUPPORT_INSTALLATIONFOLDER_H

#include "TempDirectory.h"

#include <string>
#include <vector>

namespace immersa::test {

class InstallationFolder {
  public:
    InstallationFolder();

    const std::string& path() const { return dir_.path(); }
    // Copies the built test driver "alpha.so" (and so on) into plugins/, under another name if
    // given.
    void addDriver(const std::string& driverFile, const std::string& installedName = "");
    // Copies the plug-in at builtPath into plugins/ under its own file name.
    void addPlugin(const std::string& builtPath);
    // Writes bytes into plugins/ as name: a file that is no library.
    void addFile(const std::string& name, const std::string& bytes);
    void writePluginList(const std::string& bytes);

  private:
    TempDirectory dir_;
};

// Sets (or with unset, removes) an environment variable for the object's life.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value);
    static ScopedEnvironment unset(const char* name);
    ~ScopedEnvironment();
    ScopedEnvironment(ScopedEnvironment&& other) noexcept;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    ScopedEnvironment(const char* name, const std::string* value);
    std::string name_;
    bool hadValue_ = false;
    std::string oldValue_;
    bool restore_ = true;
};

// Changes the working directory for the object's life.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::string& folder);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  private:
    std::string previous_;
};

// The journal the test drivers write (see drivers/ProbeJournal.h), set up for the object's life.
class ProbeJournal {
  public:
    ProbeJournal();
    // Every line written so far.
    std::vector<std::string> lines() const;
    // The lines containing text.
    std::vector<std::string> linesWith(const std::string& text) const;
    void clear() const;

  private:
    TempDirectory dir_;
    std::string path_;
    ScopedEnvironment variable_;
};

// Everything a plug-in test runs in: an installation folder named by "IMMERSA", the drivers'
// journal, and a working directory without a "plugins.csv" of its own.
struct PluginSandbox {
    InstallationFolder folder;
    ProbeJournal journal;
    ScopedEnvironment installation{"IMMERSA", folder.path()};
    TempDirectory elsewhere;
    ScopedWorkingDirectory inElsewhere{elsewhere.path()};
};

}  // namespace immersa::test

#endif

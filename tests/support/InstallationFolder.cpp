// Temporary installation folders, environment and working directory for plug-in tests.
#include "InstallationFolder.h"

#include "SystemAccess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace immersa::test {

InstallationFolder::InstallationFolder() {
    std::filesystem::create_directory(dir_.path() + "/plugins");
}

void InstallationFolder::addDriver(const std::string& driverFile,
                                   const std::string& installedName) {
    std::filesystem::copy_file(
        std::string(IMMERSA_TEST_DRIVER_DIR) + "/" + driverFile,
        dir_.path() + "/plugins/" + (installedName.empty() ? driverFile : installedName),
        std::filesystem::copy_options::overwrite_existing);
}

void InstallationFolder::addPlugin(const std::string& builtPath) {
    const std::filesystem::path source(builtPath);
    std::filesystem::copy_file(source, dir_.path() + "/plugins/" + source.filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
}

void InstallationFolder::addFile(const std::string& name, const std::string& bytes) {
    dir_.write("plugins/" + name, bytes);
}

void InstallationFolder::writePluginList(const std::string& bytes) {
    dir_.write("plugins.csv", bytes);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadValue_ = true;
        oldValue_ = old;
    }
    setEnvironment(name, value);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value)
    : ScopedEnvironment(name, &value) {}

ScopedEnvironment ScopedEnvironment::unset(const char* name) {
    return ScopedEnvironment(name, nullptr);
}

ScopedEnvironment::ScopedEnvironment(ScopedEnvironment&& other) noexcept
    : name_(std::move(other.name_)),
      hadValue_(other.hadValue_),
      oldValue_(std::move(other.oldValue_)) {
    other.restore_ = false;
}

ScopedEnvironment::~ScopedEnvironment() {
    if (!restore_) {
        return;
    }
    setEnvironment(name_.c_str(), hadValue_ ? &oldValue_ : nullptr);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& folder)
    : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(folder);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

ProbeJournal::ProbeJournal()
    : path_(dir_.path() + "/journal.txt"), variable_("IMMERSA_PROBE_JOURNAL", path_) {}

std::vector<std::string> ProbeJournal::lines() const {
    std::vector<std::string> result;
    std::ifstream file(path_);
    std::string line;
    while (std::getline(file, line)) {
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> ProbeJournal::linesWith(const std::string& text) const {
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos) {
            result.push_back(line);
        }
    }
    return result;
}

void ProbeJournal::clear() const {
    std::ofstream truncate(path_, std::ios::trunc);
}

}  // namespace immersa::test

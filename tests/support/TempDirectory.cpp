// Temporary directories for tests that need files on disk.
#include "TempDirectory.h"

#include "SystemAccess.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace immersa::test {

TempDirectory::TempDirectory() : path_(makeTempFolder()) {}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::write(const std::string& name, const std::string& bytes) const {
    const std::string full = path_ + "/" + name;
    std::ofstream file(full, std::ios::binary);
    file << bytes;
    if (!file) {
        throw std::runtime_error("cannot write " + full);
    }
    return full;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace immersa::test

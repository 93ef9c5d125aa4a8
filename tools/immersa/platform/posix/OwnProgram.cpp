// The program file from /proc/self/exe; setenv.
#include "platform/OwnProgram.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace immersa::tool::platform {

bool ownProgramPath(std::string& path) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return false;
    }
    path = executable.string();
    return true;
}

void setEnvironmentVariable(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

}  // namespace immersa::tool::platform

// Working directory and environment through getcwd and getenv.
#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace immersa::platform {

bool currentDirectory(std::string& folder) {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    folder = buffer.data();
    return true;
}

bool environmentVariable(const char* name, std::string& value) {
    const char* found = std::getenv(name);
    if (found == nullptr) {
        return false;
    }
    value = found;
    return true;
}

}  // namespace immersa::platform

// Platform service: the process's working directory and environment variables.
#ifndef IMMERSA_PLATFORM_ENVIRONMENT_H
#define IMMERSA_PLATFORM_ENVIRONMENT_H

#include <string>

namespace immersa::platform {

// The current working directory. False, and folder unchanged, when the system cannot tell.
bool currentDirectory(std::string& folder);

// The value of the environment variable name. False, and value unchanged, when it is not set.
bool environmentVariable(const char* name, std::string& value);

}  // namespace immersa::platform

#endif

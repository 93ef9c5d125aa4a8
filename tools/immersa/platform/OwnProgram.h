// The running tool as the system knows it: its program file and its environment.
#ifndef IMMERSA_TOOLS_PLATFORM_OWNPROGRAM_H
#define IMMERSA_TOOLS_PLATFORM_OWNPROGRAM_H

#include <string>

namespace immersa::tool::platform {

// The full path (UTF-8) of the running program's file. False, and path unchanged, when the system
// cannot tell.
bool ownProgramPath(std::string& path);

// Sets the environment variable name to value for this process and the libraries it loaded.
void setEnvironmentVariable(const char* name, const std::string& value);

}  // namespace immersa::tool::platform

#endif

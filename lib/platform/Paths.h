// Platform service: building file paths the way the system writes them.
#ifndef IMMERSA_PLATFORM_PATHS_H
#define IMMERSA_PLATFORM_PATHS_H

#include <string>

namespace immersa::platform {

// folder and name with the system's separator between them ("/" here); name is taken as written.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace immersa::platform

#endif

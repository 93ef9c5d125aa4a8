// Platform service: building file paths the way the system writes them.
#ifndef IMMERSA_PLATFORM_PATHS_H
#define IMMERSA_PLATFORM_PATHS_H

#include <string>

namespace immersa::platform {

// folder and name with the system's separator between them; name is taken as written. Linux: "/".
// Windows: two backslashes, and every lone backslash of folder doubled (C:\Player and plugins.csv
// give C:\\Player\\plugins.csv); a doubled pair stays a pair, so a joined path joins again.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace immersa::platform

#endif

// The tool's own installation folder, found from the executable's path.
#include "Installation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace immersa::tool {

void useOwnInstallationFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    if (std::getenv("IMMERSA") != nullptr || fs::exists("plugins.csv", error)) {
        return;
    }
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return;
    }
    const fs::path bin = executable.parent_path();
    // installed: P/bin/immersa and P/lib/immersa (the install's own folder names); build tree:
    // build/tools/immersa/immersa and build/immersa
    for (const fs::path& candidate :
         {bin / IMMERSA_INSTALLED_FOLDER_FROM_TOOL, bin / ".." / ".." / "immersa"}) {
        if (fs::exists(candidate / "plugins.csv", error)) {
            setenv("IMMERSA", fs::weakly_canonical(candidate, error).c_str(), 1);
            return;
        }
    }
}

}  // namespace immersa::tool

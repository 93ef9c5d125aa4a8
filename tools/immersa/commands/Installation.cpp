// The tool's own installation folder, found from the executable's path.
#include "commands/Installation.h"

#include "platform/OwnProgram.h"

#include <immersa/Inspection.h>

#include <filesystem>
#include <system_error>

namespace immersa::tool {

void useOwnInstallationFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    // A list the library finds itself wins, the room's own above all: this is a last resort.
    if (!findInstallation().listPath.empty()) {
        return;
    }
    std::string executable;
    if (!platform::ownProgramPath(executable)) {
        return;
    }
    const fs::path bin = fs::u8path(executable).parent_path();
    // installed: P/bin/immersa and P/lib/immersa (the install's own folder names); build tree:
    // build/tools/immersa/immersa and build/immersa; Windows build tree:
    // build-windows/bin/immersa.exe and build-windows/immersa
    for (const fs::path& candidate : {bin / IMMERSA_INSTALLED_FOLDER_FROM_TOOL,
                                      bin / ".." / ".." / "immersa", bin / ".." / "immersa"}) {
        if (fs::exists(candidate / "plugins.csv", error)) {
            platform::setEnvironmentVariable("IMMERSA",
                                             fs::weakly_canonical(candidate, error).u8string());
            return;
        }
    }
}

}  // namespace immersa::tool

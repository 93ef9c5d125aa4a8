// Paths the Windows way: two backslashes between the parts, and every lone backslash of the
// folder doubled. The doubled form is what the plug-in list's paths and messages show; Windows
// reads it as single separators.
#include "platform/Paths.h"

namespace immersa::platform {

std::string joinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() * 2 + 2 + name.size());
    for (std::size_t i = 0; i < folder.size(); ++i) {
        path += folder[i];
        if (folder[i] != '\\') {
            continue;
        }
        // A pair is already doubled (a folder that was joined before): kept as it is.
        if (i + 1 < folder.size() && folder[i + 1] == '\\') {
            path += folder[++i];
        } else {
            path += '\\';
        }
    }
    return path + "\\\\" + name;
}

}  // namespace immersa::platform

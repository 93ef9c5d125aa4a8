// Paths with "/" between their parts.
#include "platform/Paths.h"

namespace immersa::platform {

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

}  // namespace immersa::platform

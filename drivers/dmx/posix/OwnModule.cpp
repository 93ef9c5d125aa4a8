// The plug-in's module through dladdr on one of its own functions.
#include "OwnModule.h"

#include <dlfcn.h>

namespace dmx {

bool findOwnModule(std::string& path) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&findOwnModule), &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    path = info.dli_fname;
    return true;
}

}  // namespace dmx

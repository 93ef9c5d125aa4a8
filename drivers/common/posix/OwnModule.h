// The plug-in's own module file through dladdr on one of its own functions (found under any file
// name). Header-only; the build puts this folder or win32/ on the include path.
#ifndef IMMERSA_DRIVERS_OWNMODULE_H
#define IMMERSA_DRIVERS_OWNMODULE_H

#include <dlfcn.h>

#include <string>

namespace immersa::drivers {

// The path of the module this code was loaded from (the program's own when the driver's code is
// linked into it directly). False when the system cannot tell. Each plug-in is built with hidden
// visibility, so the function's address lies inside the plug-in that calls it.
inline bool findOwnModule(std::string& path) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&findOwnModule), &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    path = info.dli_fname;
    return true;
}

}  // namespace immersa::drivers

#endif

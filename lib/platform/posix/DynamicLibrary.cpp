// Shared libraries through dlopen.
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace immersa::platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path, std::string& reason) {
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : "unknown reason";
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() {
    dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace immersa::platform

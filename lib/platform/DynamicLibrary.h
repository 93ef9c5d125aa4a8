// Platform service: shared libraries loaded at run time (the device-driver plug-ins).
#ifndef IMMERSA_PLATFORM_DYNAMICLIBRARY_H
#define IMMERSA_PLATFORM_DYNAMICLIBRARY_H

#include <memory>
#include <string>

namespace immersa::platform {

// One load of a shared library; the library is unloaded when this object goes. Loading the same
// file twice gives two objects, and the system keeps it until both are gone.
class DynamicLibrary {
  public:
    // Loads the library at path with every symbol resolved at once and none of them visible to
    // other modules. Returns null and sets reason to the system's explanation ("no such file",
    // "invalid ELF header", an unresolved symbol) when it cannot.
    static std::unique_ptr<DynamicLibrary> load(const std::string& path, std::string& reason);

    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of the symbol exported under name, or null when the library exports none.
    void* symbol(const char* name) const;

  private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace immersa::platform

#endif

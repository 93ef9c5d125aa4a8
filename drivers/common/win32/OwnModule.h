// The plug-in's own module file through the address of one of its own functions (found under any
// file name). Header-only; the build puts this folder or posix/ on the include path.
#ifndef IMMERSA_DRIVERS_OWNMODULE_H
#define IMMERSA_DRIVERS_OWNMODULE_H

#include <windows.h>

#include <string>

namespace immersa::drivers {

// The handle of the module this code was loaded from (the program's own when the driver's code is
// linked into it directly), without a reference of its own: valid while the plug-in is loaded.
// None when the system cannot tell.
inline HMODULE ownModuleHandle() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ownModuleHandle), &module)) {
        return nullptr;
    }
    return module;
}

// The path of the module this code was loaded from, in UTF-8. False when the system cannot tell.
inline bool findOwnModule(std::string& path) {
    const HMODULE module = ownModuleHandle();
    if (module == nullptr) {
        return false;
    }
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    path.assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), path.data(), size, nullptr,
                        nullptr);
    return true;
}

}  // namespace immersa::drivers

#endif

// Shared libraries through LoadLibraryExW, GetProcAddress and FreeLibrary.
#include "platform/DynamicLibrary.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace immersa::platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::load(const std::string& path, std::string& reason) {
    // The plug-in's own DLLs are looked for beside it, not beside the host. No error dialog from
    // the system: a plug-in that cannot load is reported by the caller.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(toWide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr) {
        reason = systemErrorText(error);
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace immersa::platform

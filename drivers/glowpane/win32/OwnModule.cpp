// The plug-in's module by its file name, "glowpane.dll", as the system knows it.
#include "OwnModule.h"

#include <windows.h>

#include <string>

namespace glowpane {

bool findOwnModule(std::string& path) {
    HMODULE module = GetModuleHandleW(L"glowpane.dll");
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

}  // namespace glowpane

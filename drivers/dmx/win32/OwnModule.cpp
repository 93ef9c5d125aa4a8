// The plug-in's module from the address of one of its own functions.
#include "OwnModule.h"

#include <windows.h>

namespace dmx {

bool findOwnModule(std::string& path) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&findOwnModule), &module)) {
        return false;
    }
    char buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(module, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    path.assign(buffer, length);
    return true;
}

}  // namespace dmx

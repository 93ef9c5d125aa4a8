// The room's folders from %APPDATA% and %PROGRAMDATA%; the library's own file through
// GetModuleHandleExW on an address inside it.
#include "platform/Folders.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace immersa::platform {

namespace {

bool folderInVariable(const char* variable, std::string& folder) {
    std::string base;
    if (!environmentVariable(variable, base) || base.empty()) {
        return false;
    }
    folder = joinPath(base, "immersa");
    return true;
}

// A path with a drive letter ("C:\...", "C:/...") or a UNC or root path ("\\server\...").
bool isAbsolute(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

bool userRoomFolder(std::string& folder) {
    return folderInVariable("APPDATA", folder);
}

bool systemRoomFolder(std::string& folder) {
    return folderInVariable("PROGRAMDATA", folder);
}

bool installationFolder(std::string& folder) {
    const std::string compiledIn = IMMERSA_INSTALLATION_FOLDER;
    if (isAbsolute(compiledIn)) {
        folder = compiledIn;
        return true;
    }
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&installationFolder), &module)) {
        return false;
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return false;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: the name did not fit
    }
    const std::wstring moduleFolder = path.substr(0, path.find_last_of(L"\\/"));
    folder = compiledIn.empty() || compiledIn == "." ? toUtf8(moduleFolder)
                                                     : joinPath(toUtf8(moduleFolder), compiledIn);
    return true;
}

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace immersa::platform

// Working directory and environment through GetCurrentDirectoryW and GetEnvironmentVariableW.
#include "platform/Environment.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace immersa::platform {

bool currentDirectory(std::string& folder) {
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        // too small: length is the size needed, with the terminator
        buffer.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length >= buffer.size()) {
        return false;
    }
    buffer.resize(length);
    folder = toUtf8(buffer);
    return true;
}

bool environmentVariable(const char* name, std::string& value) {
    const std::wstring wideName = toWide(name);
    std::wstring buffer(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            // 0 is also the length of a variable set to the empty text
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return false;
            }
            value.clear();
            return true;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            value = toUtf8(buffer);
            return true;
        }
        buffer.resize(length);  // the size needed, with the terminator
    }
}

}  // namespace immersa::platform

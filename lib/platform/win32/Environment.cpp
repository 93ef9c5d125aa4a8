// Working directory and environment through GetCurrentDirectoryW, GetEnvironmentVariableW and
// _wputenv_s; the program's path through GetModuleFileNameW.
#include "platform/Environment.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdlib>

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

bool setEnvironmentVariable(const char* name, const std::string& value) {
    // The C runtime's copy and the system's at once.
    return _wputenv_s(toWide(name).c_str(), toWide(value).c_str()) == 0;
}

bool executablePath(std::string& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return false;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            path = toUtf8(buffer);
            return true;
        }
        if (buffer.size() > 32768) {  // the longest path the system has
            return false;
        }
        buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
    }
}

}  // namespace immersa::platform

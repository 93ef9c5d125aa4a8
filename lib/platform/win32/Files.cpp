// Whole-file reads through CreateFileW, so that the access and sharing modes are exactly the ones
// asked for.
#include "platform/Files.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace immersa::platform {

bool readFileOpenedForUpdate(const std::string& path, std::string& bytes) {
    // Without creating: the file must exist. Refused for writing (the read-only attribute, a
    // protected folder or medium): opened for reading alone.
    const std::wstring widePath = toWide(path);
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE &&
        (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_WRITE_PROTECT)) {
        file = CreateFileW(widePath.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    bool failed = false;
    for (;;) {
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
            failed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, count);
    }
    CloseHandle(file);
    if (failed) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

}  // namespace immersa::platform

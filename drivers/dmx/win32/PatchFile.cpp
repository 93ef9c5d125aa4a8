// The patch file through CreateFileW (the UTF-8 path widened), refused unless GetFileType calls
// it a disk file, and read with ReadFile, bounded by the size limit.
#include "PatchFile.h"

#include <windows.h>

#include <algorithm>

namespace dmx {

namespace {

std::wstring widened(const std::string& text) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                     std::string& reason) {
    const HANDLE file = ::CreateFileW(widened(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = "cannot open the patch file: Windows error " + std::to_string(::GetLastError());
        return false;
    }
    bool done = false;
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        reason = "the patch is not a regular file";
    } else if (!::GetFileSizeEx(file, &size)) {
        reason = "cannot read the patch file: Windows error " + std::to_string(::GetLastError());
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        reason = "the patch file holds " + std::to_string(size.QuadPart) +
                 " bytes, more than the " + std::to_string(maxBytes) + " a patch may have";
    } else {
        // The file may grow while it is read: no more than the limit and one byte are read.
        text.clear();
        char chunk[65536];
        done = true;
        while (text.size() <= maxBytes) {
            DWORD got = 0;
            const std::size_t ask = (std::min)(sizeof chunk, maxBytes + 1 - text.size());
            if (!::ReadFile(file, chunk, static_cast<DWORD>(ask), &got, nullptr)) {
                reason =
                    "cannot read the patch file: Windows error " + std::to_string(::GetLastError());
                done = false;
                break;
            }
            if (got == 0) {
                break;
            }
            text.append(chunk, got);
        }
        if (done && text.size() > maxBytes) {
            reason = "the patch file holds more than the " + std::to_string(maxBytes) +
                     " bytes a patch may have";
            done = false;
        }
    }
    ::CloseHandle(file);
    return done;
}

}  // namespace dmx

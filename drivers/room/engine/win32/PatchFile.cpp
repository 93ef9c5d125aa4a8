// The patch file through CreateFileW (the UTF-8 path widened), refused unless GetFileType calls
// it a disk file, and read with ReadFile, bounded by the size limit.
#include "PatchFile.h"

#include <windows.h>

#include <algorithm>

namespace room {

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
                     std::uint64_t& size, std::string& reason) {
    const std::wstring wide = widened(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "the patch is not a regular file";
        return false;
    }
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = "cannot open the patch file: Windows error " + std::to_string(::GetLastError());
        return false;
    }
    bool done = false;
    LARGE_INTEGER length{};
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        reason = "the patch is not a regular file";
    } else if (!::GetFileSizeEx(file, &length)) {
        reason = "cannot read the patch file: Windows error " + std::to_string(::GetLastError());
    } else {
        size = static_cast<std::uint64_t>(length.QuadPart);
        // The file may grow while it is read: no more than the limit and one byte are read.
        text.clear();
        char chunk[65536];
        done = true;
        while (size <= maxBytes && text.size() <= maxBytes) {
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
    }
    ::CloseHandle(file);
    return done;
}

}  // namespace room

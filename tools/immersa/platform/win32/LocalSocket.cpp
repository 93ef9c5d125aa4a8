// Local sockets on Windows: mpv's --input-ipc-server is a named pipe there (\\.\pipe\NAME),
// opened as a file for overlapped I/O, so that a write can be given up after a second as the
// POSIX one is; reads look first at what the pipe holds, so they never wait.
#include "../LocalSocket.h"

#include "WideText.h"

#include <windows.h>

namespace immersa::tool::platform {

namespace {

// A peer that takes nothing for this long is gone for us, as on POSIX.
constexpr DWORD kSendTimeoutMs = 1000;

// One overlapped read or write of at most size bytes, waiting at most timeoutMs for it; false
// when it failed or took longer (then cancelled, so nothing touches data after the return).
bool transfer(HANDLE pipe, bool write, void* data, DWORD size, DWORD timeoutMs, DWORD& done) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) {
        return false;
    }
    done = 0;
    const BOOL immediate = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                                 : ReadFile(pipe, data, size, nullptr, &overlapped);
    if (!immediate && GetLastError() != ERROR_IO_PENDING) {
        CloseHandle(overlapped.hEvent);
        return false;
    }
    const bool inTime =
        immediate || WaitForSingleObject(overlapped.hEvent, timeoutMs) == WAIT_OBJECT_0;
    if (!inTime) {
        CancelIoEx(pipe, &overlapped);
    }
    // After a cancel this waits for the cancellation itself, which is prompt.
    const BOOL result = GetOverlappedResult(pipe, &overlapped, &done, TRUE);
    CloseHandle(overlapped.hEvent);
    return inTime && result;
}

}  // namespace

std::unique_ptr<LocalSocket> LocalSocket::connect(const std::string& path, std::string& problem) {
    const std::wstring name = wideText(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            return std::unique_ptr<LocalSocket>(
                new LocalSocket(reinterpret_cast<WaitHandle>(pipe)));
        }
        const DWORD error = GetLastError();
        if (error != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), 1000)) {
            problem = systemMessage(error);
            return nullptr;
        }
    }
    problem = "the pipe stays busy";
    return nullptr;
}

LocalSocket::~LocalSocket() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool LocalSocket::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        DWORD written = 0;
        if (!transfer(reinterpret_cast<HANDLE>(handle_), true,
                      const_cast<char*>(bytes.data()) + sent,
                      static_cast<DWORD>(bytes.size() - sent), kSendTimeoutMs, written) ||
            written == 0) {
            return false;
        }
        sent += written;
    }
    return true;
}

ReadCount LocalSocket::readSome(char* buffer, std::size_t capacity) {
    HANDLE pipe = reinterpret_cast<HANDLE>(handle_);
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        return kReadEnded;
    }
    if (available == 0) {
        return 0;
    }
    DWORD read = 0;
    const DWORD wanted = available < capacity ? available : static_cast<DWORD>(capacity);
    // the bytes are there already: the read completes at once
    if (!transfer(pipe, false, buffer, wanted, INFINITE, read)) {
        return kReadEnded;
    }
    return static_cast<ReadCount>(read);
}

PrivateSocketPath::PrivateSocketPath() {
    // A pipe name no other process uses; named pipes live in their own namespace, not in files.
    path_ = "\\\\.\\pipe\\immersa-mpv-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64());
}

PrivateSocketPath::~PrivateSocketPath() = default;

}  // namespace immersa::tool::platform

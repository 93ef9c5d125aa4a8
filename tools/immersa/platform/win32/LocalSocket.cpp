// Local sockets on Windows: mpv's --input-ipc-server is a named pipe there (\\.\pipe\NAME),
// opened as a file; reads look first at what the pipe holds, so they never wait.
#include "../LocalSocket.h"

#include "WideText.h"

#include <windows.h>

namespace immersa::tool::platform {

std::unique_ptr<LocalSocket> LocalSocket::connect(const std::string& path, std::string& problem) {
    const std::wstring name = wideText(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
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
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data() + sent,
                       static_cast<DWORD>(bytes.size() - sent), &written, nullptr)) {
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
    if (!ReadFile(pipe, buffer, wanted, &read, nullptr)) {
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

// Test-helper system calls on Windows. Under Wine the temporary folders lie on the drive that
// maps the Unix root (the build tree's drive), so that the test data's paths, which name no drive,
// still reach the build tree from inside them, and Linux helpers find the same files.
#include "support/SystemAccess.h"

#include "support/win32/WineUnixPaths.h"

#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace immersa::test {

std::string makeTempFolder() {
    static std::atomic<unsigned> counter{0};
    std::string base = runsUnderWine() ? windowsPathOf("/tmp") : "";
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0) {
            throw std::runtime_error("cannot find the temporary folder");
        }
        char narrow[4 * MAX_PATH];
        WideCharToMultiByte(CP_UTF8, 0, temp, -1, narrow, sizeof narrow, nullptr, nullptr);
        base = narrow;
    }
    if (base.back() != '\\' && base.back() != '/') {
        base += '\\';
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = base + "immersa-test-" + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(counter++) + "-" +
                                 std::to_string(GetTickCount64() % 100000);
        if (CreateDirectoryA(path.c_str(), nullptr)) {
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    throw std::runtime_error("cannot create a temporary directory under " + base);
}

void setEnvironment(const char* name, const std::string* value) {
    // _putenv_s changes the C runtime's copy and the system's; the empty text removes the variable.
    _putenv_s(name, value != nullptr ? value->c_str() : "");
}

std::size_t heapBytesInUse() {
    _HEAPINFO entry{};
    std::size_t used = 0;
    int status;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            used += entry._size;
        }
    }
    return status == _HEAPEND ? used : 0;
}

const char* tlsServerName() {
    return "localhost";
}

long httpsRefusedCode() {
    return 12029;  // WinHTTP's ERROR_WINHTTP_CANNOT_CONNECT
}

long httpsUntrustedCode() {
    // Wine's WinHTTP ends the handshake with ERROR_WINHTTP_SECURE_CHANNEL_ERROR; Windows itself
    // reports ERROR_WINHTTP_SECURE_FAILURE (12175).
    return runsUnderWine() ? 12157 : 12175;
}

long httpsTimeoutCode() {
    return 12002;  // ERROR_WINHTTP_TIMEOUT
}

std::string helperPath(const std::string& path) {
    return unixPathOf(path);
}

std::string helperProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/usr/local/sbin"}) {
        const std::string candidate = std::string(folder) + "/" + name;
        const std::string seen = windowsPathOf(candidate);
        if (!seen.empty() && GetFileAttributesA(seen.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return candidate;
        }
    }
    return name;
}

unsigned processorsTheSystemReports() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1u;
}

}  // namespace immersa::test

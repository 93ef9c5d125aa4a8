// Test-helper system calls on Linux: mkdtemp under /tmp, setenv and unsetenv, programs by access.
#include "support/SystemAccess.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <malloc.h>
#include <unistd.h>

namespace immersa::test {

std::string makeTempFolder() {
    char pattern[] = "/tmp/immersa-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    return pattern;
}

void setEnvironment(const char* name, const std::string* value) {
    if (value != nullptr) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

std::size_t heapBytesInUse() {
    return mallinfo2().uordblks;
}

const char* tlsServerName() {
    return "127.0.0.1";
}

long httpsRefusedCode() {
    return 7;  // libcurl's CURLE_COULDNT_CONNECT
}

long httpsUntrustedCode() {
    return 60;  // CURLE_PEER_FAILED_VERIFICATION
}

long httpsTimeoutCode() {
    return 28;  // CURLE_OPERATION_TIMEDOUT
}

std::string helperPath(const std::string& path) {
    return path;
}

std::string helperProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/usr/local/sbin"}) {
        const std::string candidate = std::string(folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

unsigned processorsTheSystemReports() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace immersa::test

// Resident memory from the "VmRSS:" line of /proc/self/status, which Linux gives in kB.
#include "platform/ProcessMemory.h"

#include <cstdio>
#include <cstring>

namespace immersa::platform {

std::uint64_t residentMemoryBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    std::uint64_t bytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned long long kilobytes = 0;
        if (std::strncmp(line, "VmRSS:", 6) == 0 &&
            std::sscanf(line + 6, "%llu", &kilobytes) == 1) {
            bytes = static_cast<std::uint64_t>(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}

}  // namespace immersa::platform

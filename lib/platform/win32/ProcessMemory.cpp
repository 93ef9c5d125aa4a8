// Resident memory as the working set that GetProcessMemoryInfo reports.
#include "platform/ProcessMemory.h"

#include <windows.h>

#include <psapi.h>

namespace immersa::platform {

std::uint64_t residentMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return counters.WorkingSetSize;
}

}  // namespace immersa::platform

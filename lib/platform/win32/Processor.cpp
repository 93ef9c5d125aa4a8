// The processor count through GetSystemInfo, and the MMX flag through the CPUID instruction.
#include "platform/Processor.h"

#include <windows.h>

#include <cpuid.h>

namespace immersa::platform {

unsigned int processorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

bool hasMMX() {
    // Leaf 0 gives the highest leaf; leaf 1 exists on every processor Windows runs on, but asking
    // first costs nothing.
    unsigned int highest = __get_cpuid_max(0, nullptr);
    if (highest < 1) {
        return false;
    }
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    return (edx & bit_MMX) != 0;
}

}  // namespace immersa::platform

// The processor count from the C++ runtime, and the MMX flag through the compiler's CPUID helper.
#include "platform/Processor.h"

#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace immersa::platform {

unsigned int processorCount() {
    const unsigned int count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

bool hasMMX() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    // __get_cpuid answers 0 when the processor has no leaf 1.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

}  // namespace immersa::platform

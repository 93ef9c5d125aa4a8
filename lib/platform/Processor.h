// Platform service: what the processor offers automatic colour: how many processors share the
// sampling of a frame, and whether the processor reports the packed-integer extension.
#ifndef IMMERSA_PLATFORM_PROCESSOR_H
#define IMMERSA_PLATFORM_PROCESSOR_H

namespace immersa::platform {

// The number of processors the system reports; 1 when it cannot tell.
unsigned int processorCount();

// True when the processor reports MMX (CPUID leaf 1, bit 23 of EDX). Always false on processors
// other than x86, which have no such flag.
bool hasMMX();

}  // namespace immersa::platform

#endif

// Platform service: how much memory this process holds, for long-running checks that a player's
// memory stays flat (the soak program under bench/).
#ifndef IMMERSA_PLATFORM_PROCESSMEMORY_H
#define IMMERSA_PLATFORM_PROCESSMEMORY_H

#include <cstdint>

namespace immersa::platform {

// The process's resident memory in bytes (the pages it holds in RAM); 0 when the system does not
// tell.
std::uint64_t residentMemoryBytes();

}  // namespace immersa::platform

#endif

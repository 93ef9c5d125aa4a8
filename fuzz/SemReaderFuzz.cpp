// libFuzzer target: any bytes handed to the SEM reader from memory must give a clean result (some
// effects or none, a message on standard error), never a crash, a hang or a leak.
#include "description/SemReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    immersa::SemDocument doc;
    const immersa::EffectList effects =
        immersa::readSemBuffer(doc, std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& effect : effects) {
        // the invariants every reader result keeps
        if (effect == nullptr || static_cast<int>(effect->kind) < 0 ||
            static_cast<int>(effect->kind) > 7 || effect->lastPlayed != -1.0) {
            __builtin_trap();
        }
    }
    for (std::size_t i = 1; i < effects.size(); ++i) {
        if (effects[i]->time < effects[i - 1]->time) {
            __builtin_trap();
        }
    }
    if (doc.current != nullptr || (doc.timeScale <= 0 && !effects.empty())) {
        __builtin_trap();
    }
    return 0;
}

// libFuzzer target: any bytes handed to the SEM reader from memory must give a clean result (some
// effects or none, a message on standard error), never a crash, a hang or a leak. A second read
// built from the entries of the first must give the same effects, as a load that replaces a list
// does.
#include "description/SemReader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using EffectValues =
    std::vector<std::tuple<std::int32_t, double, std::map<std::string, std::string>>>;

EffectValues valuesOf(const immersa::EffectList& effects) {
    EffectValues values;
    for (const auto& effect : effects) {
        values.emplace_back(effect->kind, effect->time, effect->attributes);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    immersa::SemDocument doc;
    immersa::EffectList effects = immersa::readSemBuffer(doc, text);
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

    // The entries come back in another order than the effects are read in, played.
    const EffectValues first = valuesOf(effects);
    for (auto& effect : effects) {
        effect->lastPlayed = 1.0;
    }
    immersa::SemDocument again;
    again.spares = immersa::SpareEntries(std::move(effects));
    const immersa::EffectList rebuilt = immersa::readSemBuffer(again, text);
    if (valuesOf(rebuilt) != first) {
        __builtin_trap();
    }
    for (const auto& effect : rebuilt) {
        if (effect->lastPlayed != -1.0) {
            __builtin_trap();
        }
    }
    return 0;
}

// What `immersa inspect` shows of one description: where it came from, its document-wide facts
// and its effects.
#ifndef IMMERSA_TOOLS_DESCRIPTIONSUMMARY_H
#define IMMERSA_TOOLS_DESCRIPTIONSUMMARY_H

#include "description/EffectList.h"

#include <cstdint>
#include <string>

namespace immersa::tool {

struct DescriptionSummary {
    std::string source;  // the path
    std::string format;  // "sem" or "preload"
    std::int32_t timeScale = 1;
    bool autoColor = false;
    EffectList effects;
};

}  // namespace immersa::tool

#endif

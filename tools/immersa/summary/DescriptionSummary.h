// What `immersa inspect` shows of one description: where it came from, its document-wide facts
// and its effects.
#ifndef IMMERSA_TOOLS_DESCRIPTIONSUMMARY_H
#define IMMERSA_TOOLS_DESCRIPTIONSUMMARY_H

#include <immersa/Inspection.h>

#include <cstdint>
#include <string>
#include <vector>

namespace immersa::tool {

struct DescriptionSummary {
    std::string source;  // the path
    std::string format;  // "sem" or "preload"
    std::int32_t timeScale = 1;
    bool autoColor = false;
    std::vector<InspectedEffect> effects;
};

}  // namespace immersa::tool

#endif

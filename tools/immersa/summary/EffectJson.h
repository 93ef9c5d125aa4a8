// The machine-readable form of `immersa inspect --json`.
#ifndef IMMERSA_TOOLS_EFFECTJSON_H
#define IMMERSA_TOOLS_EFFECTJSON_H

#include "summary/DescriptionSummary.h"

#include <ostream>

namespace immersa::tool {

// One JSON object: "source", "format", "timeScale", "autoColor" and "effects", each effect with
// "time" (null when none), "kind", "kindName" and "attributes".
void printEffectJson(const DescriptionSummary& summary, std::ostream& out);

}  // namespace immersa::tool

#endif

// The working state and result of one read of a pre-loader file (light colours by time).
#ifndef IMMERSA_DESCRIPTION_PRELOADDOCUMENT_H
#define IMMERSA_DESCRIPTION_PRELOADDOCUMENT_H

#include "EffectList.h"

#include <cstdint>

namespace immersa {

struct PreloadDocument {
    // Ticks per second of the times on the lines that follow; set by a "PTS=" line.
    std::int32_t timeScale = 1;
    // The effect being built from the current line.
    std::unique_ptr<EffectEntry> current;
    // The effects read so far, in line order. The reader moves them out unsorted.
    EffectList effects;
};

}  // namespace immersa

#endif

// The working state and result of one read of a Sensory Effect Metadata document.
// Its creator (facade, download, analysis) sets it up, the SEM reader fills it, the creator takes
// the time scale and the automatic-colour request from it afterwards.
#ifndef IMMERSA_DESCRIPTION_SEMDOCUMENT_H
#define IMMERSA_DESCRIPTION_SEMDOCUMENT_H

#include "EffectList.h"
#include "SemReadObserver.h"
#include "SpareEntries.h"

#include <cstdint>

namespace immersa {

struct SemDocument {
    // The group being read carries anchorElement="true": its effects take the group's time.
    bool anchored = false;
    // Ticks per second of every time value that follows ("pts", "duration", "fade").
    std::int32_t timeScale = 1;
    // The group's "pts" in seconds.
    double groupTime = 0.0;
    // Entries to build this read's effects from. The caller moves them in before the read and
    // takes back what the read left; empty, every entry is allocated.
    SpareEntries spares;
    // The effect whose attributes are being read; empty between effects.
    std::unique_ptr<EffectEntry> current;
    // The finished effects, in document order while reading. The reader moves them out, sorted.
    EffectList effects;
    // A light effect asked for automatic colour extraction ("visual" or "both").
    bool autoColor = false;
    // Borrowed: who watches the read closer (the checker); null for a plain read.
    SemReadObserver* observer = nullptr;
};

}  // namespace immersa

#endif

// The effect list a load replaced, freed a slice at a time on the playback ticks that follow
// instead of while the host waits for the load: freeing 100,000 entries (700,000 small blocks)
// costs a fifth of a load. A load that comes before the ticks have freed it all builds its
// effects from what is left. The device registry owns it; everything runs on the host thread.
#ifndef IMMERSA_DEVICES_RETIREDEFFECTS_H
#define IMMERSA_DEVICES_RETIREDEFFECTS_H

#include "description/EffectList.h"

#include <cstddef>

namespace immersa {

// Holds at most one replaced list: retiring the next one frees what is left of it first.
class RetiredEffects {
  public:
    // Takes a list no driver holds any more.
    void retire(EffectList list);
    // Frees up to kSlice entries, the last ones first; the list's own storage goes with the last.
    void freeSlice();
    void freeAll();
    // What is left of the list, lent to the next read, which builds its effects from the
    // entries it takes off the back.
    EffectList& spares() { return retired; }

    // About a quarter of a millisecond of freeing per playback tick.
    static constexpr std::size_t kSlice = 1000;

  private:
    EffectList retired;
};

}  // namespace immersa

#endif

// Entries of an effect list that no driver holds any more, built again into the effects of the
// next read. A load that replaces a list then reuses the old list's blocks (the entries, their
// attribute nodes and the room of long values) instead of freeing some 700,000 small blocks and
// allocating as many again, which was a fifth of such a load.
// Facade (lends the device registry's replaced list) -> SEM reader -> here.
#ifndef IMMERSA_DESCRIPTION_SPAREENTRIES_H
#define IMMERSA_DESCRIPTION_SPAREENTRIES_H

#include "EffectList.h"
#include "SemAttribute.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace immersa {

class SpareEntries {
  public:
    // Takes entries from the back of list, which outlives this; with null every entry is new.
    explicit SpareEntries(EffectList* list) : list(list) {}

    // An entry just like a new one (kind Unknown, no time, never played) holding exactly the
    // given attributes, which come in ascending name order without repeats.
    std::unique_ptr<EffectEntry> make(const SemAttribute* attributes, std::size_t count);

  private:
    using Attributes = std::map<std::string, std::string>;

    std::unique_ptr<EffectEntry> takeSpare();
    Attributes::node_type takeNode();

    EffectList* list;
    // Nodes of spare entries that had more attributes than the effect built into them, for
    // effects with more attributes than their spare entry; freed with this.
    std::vector<Attributes::node_type> nodes;
};

}  // namespace immersa

#endif

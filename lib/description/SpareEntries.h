// Spare entries: the entries of an effect list that no driver holds any more, kept to be built
// again into the effects of a later read. A load that replaces a list then reuses the old list's
// blocks (the entries, their attribute nodes and the room of long values) instead of freeing some
// 700,000 small blocks and allocating as many again, which was a fifth of such a load.
// Device registry (owns them between loads) -> facade (hands them to one read) -> SEM reader.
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

// Owns its entries; moved, never copied, from the registry to a read and back. Under
// AddressSanitizer every spare entry is poisoned until it is built into an effect again, so a
// driver that still reads an entry of a list it was told to let go of is stopped there.
class SpareEntries {
  public:
    SpareEntries() = default;
    // Takes a list that no driver holds any more.
    explicit SpareEntries(EffectList entries);
    ~SpareEntries();
    SpareEntries(SpareEntries&& other) noexcept;
    SpareEntries& operator=(SpareEntries&& other) noexcept;
    SpareEntries(const SpareEntries&) = delete;
    SpareEntries& operator=(const SpareEntries&) = delete;

    // An entry just like a new one (kind Unknown, no time, never played) holding exactly the
    // given attributes, which come in ascending name order without repeats: a spare one taken
    // from the back when there is one, otherwise a new one.
    std::unique_ptr<EffectEntry> make(const SemAttribute* attributes, std::size_t count);

    // Frees up to kSlice entries, the last ones first; the list's own storage goes with the last.
    void freeSlice() noexcept;
    void freeAll() noexcept;
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty() && nodes.empty(); }

    // About a quarter of a millisecond of freeing, for one playback tick.
    static constexpr std::size_t kSlice = 1000;

  private:
    using Attributes = std::map<std::string, std::string>;

    std::unique_ptr<EffectEntry> takeSpare();
    Attributes::node_type takeNode();

    EffectList entries;
    // Nodes of spare entries that had more attributes than the effect built into them, for
    // effects with more attributes than their spare entry.
    std::vector<Attributes::node_type> nodes;
};

}  // namespace immersa

#endif

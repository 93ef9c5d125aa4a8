// The owning form of a list of effects, as the description readers hand it to their caller.
// Drivers receive borrowed pointers to these entries; whoever holds the list keeps them alive.
#ifndef IMMERSA_DESCRIPTION_EFFECTLIST_H
#define IMMERSA_DESCRIPTION_EFFECTLIST_H

#include <immersa/EffectEntry.h>

#include <memory>
#include <vector>

namespace immersa {

using EffectList = std::vector<std::unique_ptr<EffectEntry>>;

}  // namespace immersa

#endif

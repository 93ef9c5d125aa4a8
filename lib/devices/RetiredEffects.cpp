// Freeing a replaced effect list in slices.
#include "RetiredEffects.h"

#include <utility>

namespace immersa {

void RetiredEffects::retire(EffectList list) {
    freeAll();
    retired = std::move(list);
}

void RetiredEffects::freeSlice() {
    if (retired.size() <= kSlice) {
        freeAll();
        return;
    }
    // pop_back never reallocates, so nothing here can fail
    for (std::size_t i = 0; i < kSlice; ++i) {
        retired.pop_back();
    }
}

void RetiredEffects::freeAll() {
    EffectList().swap(retired);
}

}  // namespace immersa
